// The caregiver's report on the hosting page: the 나의 기록 보기 button (or R on the start
// screen) shows the report the program writes after every session, as it is, in a frame
// that runs no script, with a button that prints it; while it is open no key reaches the
// game. It uses the page's core (page.js, window.nubelloPage), which must run before it.
'use strict';

(function () {
  const page = window.nubelloPage;
  // The report the program writes into its log folder.
  const REPORT_NAME = 'orbela_75_theory_of_mind_report.html';
  const TEXTS = {
    noReport: '아직 기록이 없습니다. 게임을 한 번 하시면 여기에서 맞힌 수를 볼 수 있습니다.',
    reportNotReady: '게임을 불러오는 중입니다. 잠시 뒤에 다시 열어 주세요.',
  };

  const byId = (id) => document.getElementById(id);
  const ui = {
    menu: byId('menu'),
    modalBackdrop: byId('modal-backdrop'),
    loading: byId('loading'),
    reportButton: byId('report-button'),
    reportBackdrop: byId('report-backdrop'),
    reportDialog: byId('report-dialog'),
    reportMessage: byId('report-message'),
    reportFrame: byId('report-frame'),
    reportPrint: byId('report-print'),
    reportClose: byId('report-close'),
  };

  let reportOpener = null;

  function reportOpen() {
    return !ui.reportBackdrop.hidden;
  }

  // Shows the report the program wrote after the last session, as it is, in a frame that
  // runs no script; without one it says so.
  function openReport() {
    if (reportOpen()) return;
    reportOpener = document.activeElement;
    const file = page.readLogFile(REPORT_NAME, TEXTS.noReport);
    const html = file.data ? new TextDecoder().decode(file.data) : '';
    ui.reportMessage.textContent = file.data ? '' : (file.notReady ? TEXTS.reportNotReady : file.message);
    ui.reportFrame.hidden = !file.data;
    ui.reportFrame.srcdoc = html;
    ui.reportPrint.hidden = !file.data;
    ui.reportDialog.classList.toggle('without-report', !file.data);
    ui.reportBackdrop.hidden = false;
    (file.data ? ui.reportPrint : ui.reportClose).focus({ preventScroll: true });
  }

  function closeReport() {
    if (!reportOpen()) return;
    ui.reportBackdrop.hidden = true;
    ui.reportFrame.srcdoc = '';
    const back = reportOpener && document.contains(reportOpener) && !ui.menu.hidden ? reportOpener : ui.reportButton;
    reportOpener = null;
    if (!ui.menu.hidden) back.focus({ preventScroll: true });
  }

  function printReport() {
    try {
      ui.reportFrame.contentWindow.print();
    } catch (error) {
      console.error('report: cannot print: ' + error);
    }
    // The keys stay with the dialog, whatever the print dialog did with the focus.
    ui.reportPrint.focus({ preventScroll: true });
  }

  page.onPress(ui.reportButton, openReport);
  page.addDialog(reportOpen);
  ui.reportClose.addEventListener('click', closeReport);
  ui.reportPrint.addEventListener('click', printReport);
  ui.reportBackdrop.addEventListener('click', (event) => {
    if (event.target === ui.reportBackdrop) closeReport();
  });

  // Esc closes the report and Tab keeps to its buttons, also when a press in the report's
  // own page has taken the keyboard there.
  function reportKey(event) {
    if (event.key === 'Escape') {
      event.preventDefault();
      closeReport();
    } else if (event.key === 'Tab') {
      event.preventDefault();
      const buttons = [ui.reportPrint, ui.reportClose].filter((button) => !button.hidden);
      const at = buttons.indexOf(document.activeElement);
      const next = event.shiftKey ? (at <= 0 ? buttons.length - 1 : at - 1) : (at + 1) % buttons.length;
      buttons[next].focus({ preventScroll: true });
    }
  }
  ui.reportFrame.addEventListener('load', () => {
    try {
      ui.reportFrame.contentDocument.addEventListener('keydown', reportKey);
    } catch (error) {
      console.error('report: cannot listen for keys in the report: ' + error);
    }
  });

  // While the report is open no key reaches the game. On the start screen, R opens it (by the
  // key's place, so a Korean keyboard in Hangul mode opens it too).
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, (event) => {
      if (reportOpen()) {
        event.stopPropagation();
        if (type === 'keydown') reportKey(event);
        return;
      }
      const onStartScreen = !ui.menu.hidden && ui.modalBackdrop.hidden && ui.loading.hidden;
      const plainR = event.code === 'KeyR' && !event.ctrlKey && !event.altKey && !event.metaKey;
      if (onStartScreen && plainR) {
        event.stopPropagation();
        event.preventDefault();
        if (type === 'keydown' && !event.repeat) openReport();
      }
    });
  }
})();

// The hosting page's core script: publishes the canvas metrics and the game interface the
// program calls, draws the program's state over the canvas, queues the presses of the
// page's own buttons as actions (a double-click acting once, a held key never reaching the
// game), and keeps the logs in the browser's storage through log_store.js and offers them
// for download. After drawing each state it tells the page's other scripts (read-aloud, app
// updates) with a "nubello:state" event on the document, whose detail is the state record.
//
// It runs first of the page's own scripts and creates window.nubelloPage, all that the two
// scripts after it use of it: report_dialog.js (the caregiver's report) and
// program_loader.js (loading the program). Neither is used here, so the three load in that
// order and none reaches back.
'use strict';

(function () {
  // The program's logical screen; #frame is laid out in these pixels and scaled as a whole.
  const LOGICAL_WIDTH = 1440;
  const LOGICAL_HEIGHT = 900;
  // The program writes its session log here; the page keeps the folder in browser storage.
  const LOG_DIR = '/session_logs';
  const LOG_NAME = 'orbela_75_theory_of_mind_sessions.csv';
  const TRIAL_LOG_NAME = 'orbela_75_theory_of_mind_trials.csv';
  // Presses kept for the program at most; older ones go first if it stops taking them.
  const MAX_PENDING_ACTIONS = 16;
  // Milliseconds within which the second click of a double-click arrives: pointer presses stay
  // off the canvas this long after a screen of the page closed, and off the page's buttons
  // this long after one of them acted. The program's PAGE_PRESS_GUARD_MS (platform/host_page.h)
  // holds the same value, and a unit test keeps the two equal.
  const PRESS_GUARD_MS = 300;
  const TEXTS = {
    noLog: '아직 저장된 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.',
    logNotReady: '게임을 불러오는 중입니다. 잠시 뒤에 다시 눌러 주세요.',
    logUnreadable: '기록을 읽지 못했습니다.',
    logDownloaded: '기록을 내려받았습니다.',
    noTrialLog: '아직 저장된 답 기록이 없습니다. 한 번 플레이하고 나면 내려받을 수 있습니다.',
    trialLogDownloaded: '답 기록을 내려받았습니다.',
  };
  // The style entries a content block may carry, and how each becomes CSS.
  const BLOCK_STYLES = {
    fontSize: (style, value) => { if (isNumber(value) && value > 0) style.fontSize = value + 'px'; },
    fontWeight: (style, value) => {
      if (isNumber(value) && value >= 1 && value <= 1000) style.fontWeight = String(value);
    },
    color: (style, value) => { if (isColor(value)) style.color = value; },
    bgColor: (style, value) => { if (isColor(value)) style.backgroundColor = value; },
    borderColor: (style, value) => {
      if (isColor(value)) style.border = '2px solid ' + value;
    },
    paddingX: (style, value) => {
      if (isNumber(value) && value >= 0) style.paddingLeft = style.paddingRight = value + 'px';
    },
    paddingY: (style, value) => {
      if (isNumber(value) && value >= 0) style.paddingTop = style.paddingBottom = value + 'px';
    },
    lineHeight: (style, value) => { if (isNumber(value) && value > 0) style.lineHeight = String(value); },
  };

  const byId = (id) => document.getElementById(id);
  const canvas = byId('canvas');
  const frame = byId('frame');
  const ui = {
    blocks: byId('blocks'),
    hud: byId('hud'),
    hudLeft: byId('hud-left'),
    hudCenter: byId('hud-center'),
    hudRight: byId('hud-right'),
    toast: byId('toast'),
    menu: byId('menu'),
    startButton: byId('start-button'),
    guideButton: byId('guide-button'),
    downloadButton: byId('download-button'),
    trialDownloadButton: byId('trial-download-button'),
    downloadMessage: byId('download-message'),
    modalBackdrop: byId('modal-backdrop'),
    modal: byId('modal'),
    modalKicker: byId('modal-kicker'),
    modalTitle: byId('modal-title'),
    modalBody: byId('modal-body'),
    modalLines: byId('modal-lines'),
    guideText: byId('guide-text'),
    modalPrimary: byId('modal-primary'),
    modalSecondary: byId('modal-secondary'),
    loading: byId('loading'),
  };

  function isNumber(value) {
    return typeof value === 'number' && Number.isFinite(value);
  }

  function isColor(value) {
    return typeof value === 'string' &&
      (/^#[0-9a-fA-F]{3,8}$/.test(value) || /^rgba?\([0-9.,%\s]+\)$/.test(value));
  }

  function asText(value) {
    if (value === undefined || value === null) return '';
    return typeof value === 'string' ? value : String(value);
  }

  function asLines(value) {
    return Array.isArray(value) ? value.map(asText) : [];
  }

  // --- Canvas metrics ---------------------------------------------------------------------

  const metrics = {};
  window.__quarnCanvasMetrics = metrics;

  function updateCanvasRect() {
    const rect = canvas.getBoundingClientRect();
    metrics.left = rect.left;
    metrics.top = rect.top;
    metrics.width = rect.width;
    metrics.height = rect.height;
    metrics.viewportWidth = window.innerWidth;
    metrics.viewportHeight = window.innerHeight;
  }

  // Scales the whole frame to the largest size that fits the window, keeping its shape,
  // and centres it.
  function layout() {
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    const scale = Math.max(0.01, Math.min(width / LOGICAL_WIDTH, height / LOGICAL_HEIGHT));
    const left = (width - LOGICAL_WIDTH * scale) / 2;
    const top = (height - LOGICAL_HEIGHT * scale) / 2;
    frame.style.transform = `translate(${left}px, ${top}px) scale(${scale})`;
    updateCanvasRect();
  }

  // Recorded in the capture phase on the window, so the position is there before the
  // program handles the press.
  function recordPointer(x, y) {
    if (!isNumber(x) || !isNumber(y)) return;
    metrics.clientX = x;
    metrics.clientY = y;
    updateCanvasRect();
  }

  window.addEventListener('pointerdown', (event) => recordPointer(event.clientX, event.clientY), true);
  window.addEventListener('mousedown', (event) => recordPointer(event.clientX, event.clientY), true);
  window.addEventListener('touchstart', (event) => {
    const touch = event.changedTouches[0] || event.touches[0];
    if (touch) recordPointer(touch.clientX, touch.clientY);
  }, { capture: true, passive: true });
  window.addEventListener('resize', layout);
  window.addEventListener('scroll', updateCanvasRect, true);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layout);
  layout();

  // --- The game interface ---------------------------------------------------------------

  const pendingActions = [];
  let stateSeen = false;

  function sendAction(name) {
    if (!name) return;
    if (pendingActions.length >= MAX_PENDING_ACTIONS) pendingActions.shift();
    pendingActions.push(name);
  }

  function focusCanvas() {
    canvas.focus({ preventScroll: true });
  }

  window.__quarnGameUi = {
    focusCanvas,
    // The oldest pending action, or nothing.
    consumeAction() {
      return pendingActions.length > 0 ? pendingActions.shift() : undefined;
    },
    // Shows the state; text that is not a JSON object keeps the last state shown.
    setState(text) {
      let state;
      try {
        state = JSON.parse(asText(text));
      } catch (error) {
        return;
      }
      if (state === null || typeof state !== 'object' || Array.isArray(state)) return;
      render(state);
    },
  };

  // --- Drawing the state ------------------------------------------------------------------

  function setText(node, text) {
    if (node.textContent !== text) node.textContent = text;
  }

  function fillLines(container, tag, lines) {
    const nodes = lines.map((line) => {
      const node = document.createElement(tag);
      node.textContent = line;
      return node;
    });
    container.replaceChildren(...nodes);
  }

  function blockNode(block) {
    const node = document.createElement('div');
    node.className = 'block';
    if (block === null || typeof block !== 'object') return node;
    const style = node.style;
    if (isNumber(block.x)) style.left = block.x + 'px';
    if (isNumber(block.y)) style.top = block.y + 'px';
    if (isNumber(block.w)) style.width = Math.max(0, block.w) + 'px';
    if (isNumber(block.h)) style.height = Math.max(0, block.h) + 'px';
    for (const [name, apply] of Object.entries(BLOCK_STYLES)) {
      if (Object.prototype.hasOwnProperty.call(block, name)) apply(style, block[name]);
    }
    const text = document.createElement('span');
    text.textContent = asText(block.text);
    node.append(text);
    return node;
  }

  let shownBlocks = '';
  function renderBlocks(blocks) {
    const list = Array.isArray(blocks) ? blocks : [];
    const key = JSON.stringify(list);
    if (key === shownBlocks) return;
    shownBlocks = key;
    ui.blocks.replaceChildren(...list.map(blockNode));
  }

  function setButton(button, action, label) {
    const used = action !== '' && label !== '';
    button.hidden = !used;
    button.dataset.action = used ? action : '';
    setText(button, used ? label : '');
  }

  // The canvas takes no pointer press while the page shows a screen of its own over it, nor
  // for PRESS_GUARD_MS after that screen closed: the second click of a double-click on
  // 시작하기 or 다음 단계 would otherwise answer the question that appears under the button.
  let stateBlocksCanvas = true;
  let canvasGuardTimer = 0;
  function blockCanvas(blocked) {
    if (blocked === stateBlocksCanvas) return;
    stateBlocksCanvas = blocked;
    clearTimeout(canvasGuardTimer);
    if (blocked) {
      canvas.classList.add('blocked');
      return;
    }
    canvasGuardTimer = setTimeout(() => canvas.classList.toggle('blocked', stateBlocksCanvas), PRESS_GUARD_MS);
  }

  // Moves the focus to the canvas when it sits inside a part of the page that is going away,
  // so the keyboard keeps reaching the game.
  function keepFocusOut(container) {
    if (container.contains(document.activeElement)) focusCanvas();
  }

  function render(state) {
    const firstState = !stateSeen;
    stateSeen = true;
    ui.loading.hidden = true;
    const hudWasVisible = !ui.hud.hidden;
    const toastWasShown = ui.toast.textContent !== '';

    const menuVisible = state.menuVisible === true;
    if (!menuVisible) keepFocusOut(ui.menu);
    ui.menu.hidden = !menuVisible;

    ui.hud.hidden = state.hudVisible !== true;
    fillLines(ui.hudLeft, 'div', asLines(state.leftLines));
    setText(ui.hudCenter, asText(state.centerLine));
    fillLines(ui.hudRight, 'div', asLines(state.rightLines));

    renderBlocks(state.contentBlocks);
    setText(ui.toast, asText(state.toastText));

    const modalVisible = state.modalVisible === true;
    const modalWasVisible = !ui.modalBackdrop.hidden;
    if (modalVisible) {
      const kicker = asText(state.modalKicker);
      setText(ui.modalKicker, kicker);
      setText(ui.modalTitle, asText(state.modalTitle));
      setText(ui.modalBody, asText(state.modalBody));
      fillLines(ui.modalLines, 'li', asLines(state.modalLines));
      ui.guideText.hidden = kicker !== 'GUIDE';
      setButton(ui.modalPrimary, asText(state.primaryAction), asText(state.primaryLabel));
      setButton(ui.modalSecondary, asText(state.secondaryAction), asText(state.secondaryLabel));
    } else {
      keepFocusOut(ui.modalBackdrop);
    }
    ui.modalBackdrop.hidden = !modalVisible;
    if (modalVisible && !modalWasVisible) {
      const first = [ui.modalPrimary, ui.modalSecondary].find((button) => !button.hidden);
      if (first) first.focus({ preventScroll: true });
    }

    blockCanvas(state.blockPointer === true);
    if (firstState && menuVisible) ui.startButton.focus({ preventScroll: true });
    // A game has begun, or a question was answered: the record of the running session,
    // kept in case the page dies, is brought up to date once the program's frame is over.
    if ((!ui.hud.hidden && !hudWasVisible) || (ui.toast.textContent !== '' && !toastWasShown)) {
      queueMicrotask(() => logStore.keep());
    }
    announceState(state);
  }

  // Tells the page's other scripts what is shown now; a listener that fails does not stop
  // the drawing (the browser reports its error and goes on).
  function announceState(state) {
    document.dispatchEvent(new CustomEvent('nubello:state', { detail: state }));
  }

  // A page button's Space or Enter belongs to the button until the key is released: the
  // game, which listens for keys on the window (and would cancel the key press that activates
  // the button), sees none of its events. Held down, the key's repeats would otherwise reach
  // the game as a new press once the button's action moved the focus to the canvas (holding
  // Enter on 시작하기 would answer the first question), and would press the button again.
  const heldKeys = new Set();
  const keyName = (event) => event.code || event.key;
  const isButtonKey = (event) => event.key === ' ' || event.key === 'Enter';
  window.addEventListener('keydown', (event) => {
    const name = keyName(event);
    if (heldKeys.has(name)) {
      if (event.repeat) {
        event.stopImmediatePropagation();
        event.preventDefault();
        return;
      }
      // A fresh press: the release went unseen (the window lost the focus meanwhile).
      heldKeys.delete(name);
    }
    if (!isButtonKey(event) || !(event.target instanceof HTMLButtonElement)) return;
    if (event.repeat) {
      // Held since before the button had the focus (answering the last question, say): the
      // key belongs to the game, which ignores its repeats, and presses no button.
      event.preventDefault();
      return;
    }
    heldKeys.add(name);
    event.stopImmediatePropagation();
  }, true);
  for (const type of ['keypress', 'keyup']) {
    window.addEventListener(type, (event) => {
      const name = keyName(event);
      if (!heldKeys.has(name)) return;
      event.stopImmediatePropagation();
      if (type === 'keyup') heldKeys.delete(name);
    }, true);
  }
  window.addEventListener('blur', () => heldKeys.clear());

  // Tab moves the keyboard focus among the page's controls; while a dialog is open it stays
  // among the dialog's own. The game has no use for Tab, and would cancel it if it reached
  // the window, where the game listens for keys.
  function moveFocusInDialog(backwards) {
    const controls = [...ui.modal.querySelectorAll('a[href], button')]
      .filter((node) => !node.hidden && node.getClientRects().length > 0);
    if (controls.length === 0) return false;
    const at = controls.indexOf(document.activeElement);
    const next = backwards ? (at <= 0 ? controls.length - 1 : at - 1) : (at + 1) % controls.length;
    controls[next].focus({ preventScroll: true });
    return true;
  }
  for (const type of ['keydown', 'keypress', 'keyup']) {
    document.addEventListener(type, (event) => {
      if (event.key !== 'Tab') return;
      event.stopPropagation();
      if (type === 'keydown' && !ui.modalBackdrop.hidden && moveFocusInDialog(event.shiftKey)) {
        event.preventDefault();
      }
    });
  }

  // A page button acts on a click, but a pointer press within PRESS_GUARD_MS after any page
  // button acted does nothing, nor does the second click of a double-click as the system
  // counts it: a double-click acts once, even when its second click lands on a button of the
  // screen the first one opened. Keys are deliberate and always act. After a button of the
  // start screen, the keyboard focus is on 시작하기 again, so Space and Enter start the game
  // as the screen says.
  let buttonsQuietUntil = -Infinity;
  // Whether a dialog of another script (the report) is open: asked of what each one gave
  // addDialog.
  const otherDialogs = [];
  const otherDialogOpen = () => otherDialogs.some((isOpen) => isOpen());
  function onPress(button, act) {
    button.addEventListener('click', (event) => {
      const byPointer = event.detail > 0;
      if (byPointer && (event.detail > 1 || performance.now() < buttonsQuietUntil)) return;
      buttonsQuietUntil = performance.now() + PRESS_GUARD_MS;
      act();
      if (ui.menu.contains(button) && !ui.menu.hidden && ui.modalBackdrop.hidden && !otherDialogOpen()) {
        ui.startButton.focus({ preventScroll: true });
      }
    });
  }
  onPress(ui.startButton, () => sendAction('start'));
  onPress(ui.guideButton, () => sendAction('guide'));
  onPress(ui.modalPrimary, () => sendAction(ui.modalPrimary.dataset.action));
  onPress(ui.modalSecondary, () => sendAction(ui.modalSecondary.dataset.action));

  // --- The session log ---------------------------------------------------------------------

  // What program_loader.js says of the program: `ready` once its runtime has started,
  // `failed` once it could not load or stopped.
  const program = Object.seal({ ready: false, failed: false });
  const programRunning = () => program.ready && !program.failed;

  // The bytes of a file the program wrote into the log folder: { data } when it is there,
  // { message } saying why not otherwise (and notReady while the program is loading).
  function readLogFile(name, missingText) {
    const fs = window.Module && window.Module.FS;
    if (!program.ready || !fs) return { message: TEXTS.logNotReady, notReady: true };
    try {
      const path = LOG_DIR + '/' + name;
      if (!fs.analyzePath(path).exists) return { message: missingText };
      return { data: fs.readFile(path) };
    } catch (error) {
      return { message: TEXTS.logUnreadable };
    }
  }

  function downloadFile(name, missingText, doneText) {
    const file = readLogFile(name, missingText);
    if (!file.data) {
      ui.downloadMessage.textContent = file.message;
      return;
    }
    const url = URL.createObjectURL(new Blob([file.data], { type: 'text/csv;charset=utf-8' }));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
    // The browser reads the file after this handler returns; the address goes later.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    ui.downloadMessage.textContent = doneText;
  }
  onPress(ui.downloadButton, () => downloadFile(LOG_NAME, TEXTS.noLog, TEXTS.logDownloaded));
  onPress(ui.trialDownloadButton,
    () => downloadFile(TRIAL_LOG_NAME, TEXTS.noTrialLog, TEXTS.trialLogDownloaded));

  // The program's log folder in the browser's storage, merged with other tabs' rows.
  const logStore = window.createNubelloLogStore({
    dir: LOG_DIR,
    program: {
      // The running session's record, or null; throws when the program cannot say.
      record() {
        if (!programRunning()) throw new Error('the program is not running');
        const text = window.Module.UTF8ToString(window.Module._nubello_session_record());
        return text === '' ? null : JSON.parse(text);
      },
    },
    report: (text) => console.error(text),
  });
  // The program asks for its files to be kept after it writes them; the save runs once the
  // program's frame is over.
  window.__quarnLogStore = { save: () => queueMicrotask(() => logStore.save()) };

  // Closing or reloading the page ends a running session as "stopped" and starts its save.
  window.addEventListener('pagehide', () => {
    if (!programRunning()) return;
    logStore.pageClosing(() => window.Module._nubello_page_closing());
  });
  // Hiding the page (another tab, the home screen) leaves the session running, but keeps its
  // record and saves, since a hidden page may be ended without closing; shown again, the page
  // takes in what other tabs saved meanwhile.
  document.addEventListener('visibilitychange', () => {
    if (programRunning()) logStore.save();
  });

  // --- What the page's other scripts use -----------------------------------------------------

  window.nubelloPage = Object.freeze({
    canvas,
    isNumber,
    asText,
    // Makes `button` act on a press, guarded as the page's own buttons are.
    onPress,
    // Has the program handed over a state yet?
    stateShown: () => stateSeen,
    // The program's state as the loader reports it (its two flags are the loader's to set).
    program,
    // The log folder's store, mounted by the loader before the program starts.
    logStore,
    readLogFile,
    // Registers a dialog of another script: `isOpen` says whether it is open now.
    addDialog(isOpen) {
      otherDialogs.push(isOpen);
    },
  });
})();

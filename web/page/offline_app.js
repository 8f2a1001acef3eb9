// The page as an installed app: registers the service worker (which keeps every file of the
// site, so the game starts with no network after one visit), asks the browser to keep this
// site's storage (the session log) from being cleared, and, when a new version is waiting,
// says so on the start screen with a button that switches to it. The notice never shows
// during a game: only the start screen carries it.
'use strict';

(function () {
  const SERVICE_WORKER = 'sw.js';
  // How often, at most, a long-open page looks for a new version when the start screen
  // comes back.
  const UPDATE_CHECK_INTERVAL_MS = 30 * 60 * 1000;
  const TEXTS = { updateReady: '새 버전이 준비되었습니다.' };

  const byId = (id) => document.getElementById(id);
  const ui = { notice: byId('update-notice'), text: byId('update-text'), button: byId('update-button') };
  const workers = navigator.serviceWorker;

  let registration = null;
  let started = false;
  let onStartScreen = false;
  let lastUpdateCheck = Date.now();
  // Set once the player asked for the new version: the next change of worker reloads.
  let switching = false;

  // A worker installed and waiting to replace the one that controls this page.
  function waitingWorker() {
    return registration && registration.waiting && workers.controller ? registration.waiting : null;
  }

  function showNotice() {
    const visible = onStartScreen && waitingWorker() !== null;
    if (ui.notice.hidden === !visible) return;
    ui.notice.hidden = !visible;
    ui.text.textContent = visible ? TEXTS.updateReady : '';
  }

  function switchToNewVersion() {
    const worker = waitingWorker();
    if (!worker) return;
    switching = true;
    ui.button.disabled = true;
    worker.postMessage({ type: 'SKIP_WAITING' });
  }

  function watchInstalling(worker) {
    if (!worker) return;
    worker.addEventListener('statechange', () => {
      if (worker.state === 'installed') showNotice();
    });
  }

  async function register() {
    try {
      registration = await workers.register(SERVICE_WORKER);
    } catch (error) {
      // Offline, the look for a new worker fails; the worker already installed goes on.
      registration = (await workers.getRegistration().catch(() => null)) || null;
      if (!registration) {
        console.error('nubello: the app cannot work offline here: ' + error);
        return;
      }
    }
    watchInstalling(registration.installing);
    registration.addEventListener('updatefound', () => watchInstalling(registration.installing));
    showNotice();
  }

  // Asks once for storage the browser will not clear on its own; browsers that decide by
  // themselves answer without asking the player.
  async function keepStorage() {
    const storage = navigator.storage;
    if (!storage || typeof storage.persist !== 'function') return;
    try {
      if (typeof storage.persisted === 'function' && await storage.persisted()) return;
      await storage.persist();
    } catch (error) {
      // The log stays in ordinary storage.
    }
  }

  // Looks for a new version when the start screen comes back in a page left open for long.
  function checkForUpdate() {
    if (!registration || Date.now() - lastUpdateCheck < UPDATE_CHECK_INTERVAL_MS) return;
    lastUpdateCheck = Date.now();
    registration.update().catch(() => {});
  }

  // Work that can wait until the game shows its first screen and the page has loaded.
  function afterStart() {
    if (workers) register();
    keepStorage();
  }

  // Once the page has loaded and the game has shown its first screen.
  function begin() {
    if (started || document.readyState !== 'complete') return;
    started = true;
    setTimeout(afterStart, 0);
  }

  function onState(event) {
    const state = event.detail;
    if (state === null || typeof state !== 'object') return;
    const wasOnStartScreen = onStartScreen;
    onStartScreen = state.menuVisible === true && state.modalVisible !== true;
    begin();
    if (onStartScreen && !wasOnStartScreen) checkForUpdate();
    showNotice();
  }

  // The game's first screen may come before this script runs (the program's download starts
  // before the page has been read to its end), and a still start screen sends no other: at
  // the page's load, the screen the page shows counts as that first screen.
  function onLoad() {
    const menu = byId('menu');
    const dialog = byId('modal-backdrop');
    if (!started && menu && !menu.hidden) {
      onStartScreen = !dialog || dialog.hidden;
      begin();
      showNotice();
    }
  }

  if (!ui.notice || !ui.text || !ui.button) return;
  ui.button.addEventListener('click', switchToNewVersion);
  document.addEventListener('nubello:state', onState);
  if (document.readyState === 'complete') setTimeout(onLoad, 0);
  else window.addEventListener('load', () => setTimeout(onLoad, 0), { once: true });
  if (workers) {
    workers.addEventListener('controllerchange', () => {
      if (switching) window.location.reload();
    });
  }
})();

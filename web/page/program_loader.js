// The hosting page's program loader: loads the program (nubello_web.js and its
// WebAssembly, compiled while it downloads) with visible progress, and shows a plain message
// with a reload button when loading fails or the program stops. It uses the page's core
// (page.js, window.nubelloPage), which must run before it; the program's files are named on
// this script's element in index.html.
'use strict';

(function () {
  const page = window.nubelloPage;
  // The program's files as index.html names them on this script's element (their addresses
  // carry a content version, and the WebAssembly's size once decoded is given there).
  const loaderScript = document.currentScript;
  const programFile = (name, fallback) => (loaderScript && loaderScript.dataset[name]) || fallback;
  const PROGRAM_SCRIPT = programFile('program', 'nubello_web.js');
  const PROGRAM_WASM = programFile('programWasm', 'nubello_web.wasm');
  const PROGRAM_WASM_BYTES = Number(programFile('programWasmBytes', '0')) || 0;
  // The program reports a failure that ends it as one line on stderr with this prefix.
  const PROGRAM_FAILURE_PREFIX = '누벨로:';
  const TEXTS = {
    loading: '게임을 불러오는 중입니다…',
    preparing: '게임을 준비하는 중입니다…',
    loadFailed: '게임을 불러오지 못했습니다. 페이지를 새로 고쳐 주세요.',
    stopped: '게임이 멈췄습니다. 페이지를 새로 고쳐 주세요.',
  };

  const byId = (id) => document.getElementById(id);
  const ui = {
    menu: byId('menu'),
    modalBackdrop: byId('modal-backdrop'),
    loading: byId('loading'),
    loadingText: byId('loading-text'),
    loadingProgress: byId('loading-progress'),
    reloadButton: byId('reload-button'),
  };

  page.onPress(ui.reloadButton, () => window.location.reload());

  function showProgress(fraction) {
    if (page.isNumber(fraction)) {
      ui.loadingProgress.value = Math.round(Math.min(1, Math.max(0, fraction)) * 100);
    } else {
      ui.loadingProgress.removeAttribute('value');
    }
  }

  function showFailure(text) {
    if (page.program.failed) return;
    page.program.failed = true;
    ui.loading.hidden = false;
    ui.loading.classList.add('failed');
    ui.loadingText.textContent = text;
    ui.reloadButton.hidden = false;
    ui.menu.hidden = true;
    ui.modalBackdrop.hidden = true;
    ui.reloadButton.focus({ preventScroll: true });
  }

  // The WebAssembly's size once decoded, against which progress is shown: the page names it;
  // failing that, the Content-Length of a response sent without compression. A compressed
  // response's Content-Length counts compressed bytes, so it gives no size here.
  function expectedProgramBytes(response) {
    if (PROGRAM_WASM_BYTES > 0) return PROGRAM_WASM_BYTES;
    const encoding = (response.headers.get('Content-Encoding') || 'identity').trim().toLowerCase();
    const length = Number(response.headers.get('Content-Length'));
    return encoding === 'identity' && length > 0 ? length : 0;
  }

  // The response's body as a WebAssembly response (whatever type the server named), counted
  // as it arrives to show progress; the text turns to "preparing" when the last byte is in.
  function programResponse(response) {
    const total = expectedProgramBytes(response);
    let body = response.body;
    if (body && typeof TransformStream === 'function' && typeof body.pipeThrough === 'function') {
      let received = 0;
      body = body.pipeThrough(new TransformStream({
        transform(chunk, controller) {
          received += chunk.byteLength;
          showProgress(total > 0 ? received / total : undefined);
          controller.enqueue(chunk);
        },
        flush() {
          showProgress(1);
          ui.loadingText.textContent = TEXTS.preparing;
        },
      }));
    }
    return new Response(body, { status: 200, headers: { 'Content-Type': 'application/wasm' } });
  }

  // The WebAssembly's download began with the page: index.html preloads this very address
  // (as="fetch" crossorigin), and this request, made the same way, takes that response
  // rather than starting another. Its failure is reported where it is used.
  const programDownload = fetch(PROGRAM_WASM, { credentials: 'same-origin' });
  programDownload.catch(() => {});

  // Compiles the WebAssembly while it downloads, where the browser can; otherwise once it is
  // all in.
  async function instantiateProgram(url, imports) {
    const response = await programDownload;
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    const program = programResponse(response);
    if (typeof WebAssembly.instantiateStreaming === 'function') {
      return WebAssembly.instantiateStreaming(program, imports);
    }
    const bytes = await program.arrayBuffer();
    ui.loadingText.textContent = TEXTS.preparing;
    return WebAssembly.instantiate(bytes, imports);
  }

  window.Module = {
    canvas: page.canvas,
    print: (text) => console.log(text),
    printErr(text) {
      console.error(text);
      if (page.asText(text).startsWith(PROGRAM_FAILURE_PREFIX)) {
        showFailure(page.stateShown() ? TEXTS.stopped : TEXTS.loadFailed);
      }
    },
    setStatus(text) {
      // The runtime reports data downloads as "... (done/total)".
      const match = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(page.asText(text));
      if (match && Number(match[2]) > 0) showProgress(Number(match[1]) / Number(match[2]));
    },
    monitorRunDependencies(left) {
      if (!page.program.failed && !page.stateShown() && left > 0 && ui.loadingProgress.value >= 100) {
        ui.loadingText.textContent = TEXTS.preparing;
      }
    },
    preRun: [(module) => page.logStore.mount(module)],
    onRuntimeInitialized() {
      page.program.ready = true;
    },
    instantiateWasm(imports, receiveInstance) {
      instantiateProgram(PROGRAM_WASM, imports)
        .then((result) => receiveInstance(result.instance, result.module))
        .catch((error) => {
          console.error('nubello: ' + error);
          showFailure(TEXTS.loadFailed);
        });
      return {};
    },
    onAbort(what) {
      console.error('nubello: aborted: ' + what);
      showFailure(page.stateShown() ? TEXTS.stopped : TEXTS.loadFailed);
    },
  };

  ui.loadingText.textContent = TEXTS.loading;
  showProgress(0);
  const script = document.createElement('script');
  script.src = PROGRAM_SCRIPT;
  script.async = true;
  script.addEventListener('error', () => showFailure(TEXTS.loadFailed));
  document.body.append(script);
})();

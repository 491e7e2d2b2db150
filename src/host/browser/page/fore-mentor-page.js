// Fore Mentor's page: loads the program (fore-mentor.js, .wasm and the packed lesson library),
// gives it a canvas, the keyboard, touch keys and the browser's storage, and offers what it
// hands out: screenshots and printed sheets. All names are relative, so the site works from any
// folder of any static web server.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const typing = $('typing');

  // Page controls the program's host carries out (browser::Command).
  const Command = { screenshot: 1, nextDisketteA: 2, nextDisketteB: 3 };
  // Where the browser's storage is mounted for the program (see host/browser/main.cpp).
  const keptFolder = '/kept';

  // ---- Settings of the page, kept in the browser; the address's query may set them too.

  const defaults = { scale: 'aspect', adapter: '9', diskettes: false, numlock: false };
  function loadSettings() {
    let stored = {};
    try { stored = JSON.parse(localStorage.getItem('fore-mentor-page') || '{}'); } catch (e) { /* none */ }
    const settings = Object.assign({}, defaults, stored);
    const query = new URLSearchParams(location.search);
    if (query.has('scale')) settings.scale = query.get('scale');
    if (query.has('adapter')) settings.adapter = query.get('adapter');
    if (query.has('diskettes')) settings.diskettes = query.get('diskettes') === '1';
    if (query.has('numlock')) settings.numlock = query.get('numlock') === '1';
    if (!['aspect', 'integer', 'stretch'].includes(settings.scale)) settings.scale = 'aspect';
    if (!['9', '3', '2', '1', '7'].includes(String(settings.adapter))) settings.adapter = '9';
    return settings;
  }
  const settings = loadSettings();

  function commandLine() {
    const args = settings.diskettes
      ? ['--floppy', 'A=/fm/diskettes/lesson,/fm/diskettes/illus']
      : ['--data', '/fm/home'];
    args.push('--adapter', String(settings.adapter), '--scale', settings.scale);
    if (settings.numlock) args.push('--numlock', 'on');
    return args;
  }

  // ---- Messages.

  let noticeTimer = 0;
  function notice(text, lasting) {
    $('notice').textContent = text;
    clearTimeout(noticeTimer);
    if (!lasting) noticeTimer = setTimeout(() => { $('notice').textContent = ''; }, 5000);
  }

  function fail(text) {
    $('loading').hidden = true;
    $('failure-text').textContent = text;
    $('failure').hidden = false;
    state.failed = true;
  }
  $('failure-retry').addEventListener('click', () => location.reload());

  // ---- The state tests and the page share.

  const state = {
    module: null,
    running: false,
    ended: null,        // the exit status once the program ended
    failed: false,
    frames: 0,
    placement: { x: 0, y: 0, width: 0, height: 0 },
    jobs: [],           // printed jobs: { number, sheets: [{ url, blob, width, height, dpiX, dpiY }] }
    screenshots: [],    // { name, url, blob }
    settingsSaves: 0,   // times the kept settings were written to the browser's storage
    keysTyped: 0,       // keys and characters the page typed into the program
    idleAfter: -1,      // the program was last idle with this many of them read
    lastKeyTime: 0,     // performance.now() of the last key typed, and of the last frame drawn
    lastDrawTime: 0,
    lastShownTime: 0,   // the browser's first frame after the last drawing
    printReports: 0,    // times the page showed how far a print job had come
    printDialogs: 0,    // times the sheets went to the browser's print dialog
  };
  window.foreMentor = state;

  // ---- The canvas: device pixels, so that the host's scaler decides every pixel.

  function resizeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(stage.clientWidth * ratio));
    const height = Math.max(1, Math.round(stage.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      context.fillStyle = '#000';
      context.fillRect(0, 0, width, height);
    }
    canvas.style.width = (width / ratio) + 'px';
    canvas.style.height = (height / ratio) + 'px';
    if (state.running) {
      state.module._fm_page_resize(width, height);
      wake();
    }
  }
  new ResizeObserver(resizeCanvas).observe(stage);
  // A change of the device-pixel ratio (zoom, another monitor) changes no CSS size.
  (function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => { resizeCanvas(); watchRatio(); }, { once: true });
  })();

  // ---- What the host calls (Module.fmPage).

  let wakeUp = null;
  function wake() {
    if (wakeUp) {
      const w = wakeUp;
      wakeUp = null;
      w();
    }
  }
  let shownPending = false;
  const turn = new MessageChannel();
  const turnWaiters = [];
  turn.port1.onmessage = () => { const w = turnWaiters.shift(); if (w) w(); };

  const fmPage = {
    layout(x, y, width, height) {
      state.placement = { x, y, width, height };
      context.fillStyle = '#000';
      context.fillRect(0, 0, canvas.width, canvas.height);
    },
    draw(rgba, x, y, width, height) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), x, y);
      state.frames++;
      state.lastDrawTime = performance.now();
      // When the browser next shows a frame, this drawing is on the screen.
      if (!shownPending) {
        shownPending = true;
        requestAnimationFrame(() => { shownPending = false; state.lastShownTime = performance.now(); });
      }
      if (!$('loading').hidden) {
        $('loading').hidden = true;
        state.firstFrame = performance.now();
      }
    },
    // Until the page has input for the program, or at most that long (negative: no limit).
    wait(milliseconds) {
      return new Promise((resolve) => {
        const timer = milliseconds >= 0 ? setTimeout(() => { wakeUp = null; resolve(); }, milliseconds) : 0;
        wakeUp = () => { clearTimeout(timer); resolve(); };
      });
    },
    yieldTurn() {
      return new Promise((resolve) => { turnWaiters.push(resolve); turn.port2.postMessage(0); });
    },
    screenshot(rgb, width, height) {
      const picture = new ImageData(width, height);
      for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
        picture.data[j] = rgb[i];
        picture.data[j + 1] = rgb[i + 1];
        picture.data[j + 2] = rgb[i + 2];
        picture.data[j + 3] = 255;
      }
      const number = state.screenshots.length + 1;
      const name = `fore-mentor-screenshot-${String(number).padStart(3, '0')}.png`;
      pngOf(picture).then((blob) => {
        const url = URL.createObjectURL(blob);
        state.screenshots.push({ name, url, blob });
        download(url, name);
        notice(`Screenshot ${name}`);
      });
    },
    sheet(dots, width, height, dpiX, dpiY) {
      printJob().pending.push(sheetPng(dots, width, height, dpiX, dpiY));
    },
    jobDone(pages) {
      const job = printJob();
      currentJob = null;
      Promise.all(job.pending).then((sheets) => {
        job.sheets = sheets;
        state.jobs.push(job);
        showJob(job, pages);
      });
    },
    printing(bytes, sheets) {
      state.printReports++;
      $('prints').hidden = false;
      $('print-button').hidden = true;
      $('print-sheets').textContent = '';
      $('print-status').textContent =
        `Printing\u2026 ${sheets} ${sheets === 1 ? 'sheet' : 'sheets'}, ${Math.round(bytes / 1024)} KB sent to the printer`;
    },
    notice(text) { notice(text); },
    idle(keysTyped) { state.idleAfter = keysTyped; },
    canvasWidth() { return canvas.width; },
    canvasHeight() { return canvas.height; },
    settingsKept() { syncStorage(); },
    ended(status) {
      state.running = false;
      state.ended = status;
      syncStorage().then(() => {
        $('loading').hidden = true;
        if (status !== 0) {
          $('ended-text').textContent = status === 4
            ? 'Fore Mentor ran out of memory and stopped. Your saved settings are as they were.'
            : `Fore Mentor stopped (status ${status}).`;
        }
        $('ended').hidden = false;
        $('start-again').focus();
      });
    },
  };
  $('start-again').addEventListener('click', () => location.reload());

  // ---- The browser's storage for the settings file (IDBFS), written out after each save.

  let syncing = Promise.resolve();
  function syncStorage() {
    const fs = state.module && state.module.FS;
    if (!fs) return syncing;
    syncing = syncing.then(() => new Promise((resolve) => {
      fs.syncfs(false, (error) => {
        if (error) notice('The settings could not be kept in this browser.', true);
        else state.settingsSaves++;
        resolve();
      });
    }));
    return syncing;
  }

  function mountStorage(module) {
    const fs = module.FS;
    fs.mkdir(keptFolder);
    fs.mount(fs.filesystems.IDBFS, {}, keptFolder);
    module.addRunDependency('kept-settings');
    fs.syncfs(true, (error) => {
      if (error) notice('This browser keeps no settings (its storage is not available).', true);
      module.removeRunDependency('kept-settings');
    });
  }

  $('reset-settings').addEventListener('click', () => {
    const fs = state.module && state.module.FS;
    if (fs) {
      try { fs.unlink(keptFolder + '/printer.dat'); } catch (e) { /* nothing kept */ }
    }
    syncStorage().then(() => location.reload());
  });

  // ---- Keys.

  function modifierBits(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGraph ? 2 : 0) |
           (event.altKey && !altGraph ? 4 : 0);
  }

  function typed() {
    state.keysTyped++;
    state.lastKeyTime = performance.now();
  }

  function typeCode(code, bits) {
    if (!state.running) return false;
    // No ccall: the program is suspended, and ccall would take that for a call of its own.
    const buffer = state.module._fm_page_text_buffer();
    state.module.stringToUTF8(code, buffer, 64);
    const read = state.module._fm_page_key(buffer, bits);
    if (read === 1) typed();
    if (read) wake();
    return read !== 0;
  }

  function typeCharacter(codePoint) {
    if (!state.running) return false;
    const read = state.module._fm_page_character(codePoint);
    if (read) { typed(); wake(); }
    return read === 1;
  }

  function typeText(text) {
    for (const c of text) typeCharacter(c.codePointAt(0));
  }

  function dialogOpen() { return $('settings').open; }

  window.addEventListener('keydown', (event) => {
    if (!state.running || dialogOpen() || event.metaKey || event.isComposing) return;
    const target = event.target;
    // A focused button keeps RETURN and the space bar for itself.
    if (target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (target instanceof HTMLInputElement && target !== typing) return;
    const bits = modifierBits(event);
    if (typeCode(event.code, bits)) {
      event.preventDefault();
      return;
    }
    const single = [...event.key].length === 1;
    if (single && (bits & 6) === 0 && typeCharacter(event.key.codePointAt(0))) event.preventDefault();
  });

  // The soft keyboard of a phone often gives no key codes: what it types comes as input.
  typing.addEventListener('beforeinput', (event) => {
    if (!state.running) return;
    event.preventDefault();
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') {
      typeText(event.data || '');
    } else if (event.inputType === 'deleteContentBackward') {
      typeCode('Backspace', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      typeCode('Enter', 0);
    }
  });
  typing.addEventListener('input', () => { typing.value = ''; });

  // ---- The key bar: a key repeats while it is held, as a keyboard's does.

  function holdKey(button, code) {
    let repeat = 0;
    const stop = () => { clearTimeout(repeat); clearInterval(repeat); };
    const start = (event) => {
      event.preventDefault();  // keeps the focus (and a raised keyboard) where it is
      typeCode(code, 0);
      stop();
      repeat = setTimeout(() => { repeat = setInterval(() => typeCode(code, 0), 90); }, 450);
    };
    button.addEventListener('pointerdown', start);
    for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stop);
    // From the keyboard (a focused key bar button) a click is the key.
    button.addEventListener('click', (event) => { if (event.detail === 0) typeCode(code, 0); });
  }
  for (const button of document.querySelectorAll('#keybar button[data-code]')) {
    holdKey(button, button.dataset.code);
  }
  $('type-button').addEventListener('pointerdown', (event) => { event.preventDefault(); });
  $('type-button').addEventListener('click', () => {
    typing.value = '';
    typing.focus();
  });

  const touchScreen = matchMedia('(pointer: coarse)').matches || 'ontouchstart' in window;
  function showKeybar(shown) {
    $('keybar').hidden = !shown;
    $('keybar-button').setAttribute('aria-pressed', String(shown));
  }
  showKeybar(touchScreen);
  $('keybar-button').addEventListener('click', () => showKeybar($('keybar').hidden));

  // ---- Touch on the screen: a swipe to the left is the next page (Right), to the right the
  // page before (Left); a tap gives the screen the keyboard.

  let swipe = null;
  stage.addEventListener('touchstart', (event) => {
    if (event.touches.length !== 1) { swipe = null; return; }
    const t = event.touches[0];
    swipe = { x: t.clientX, y: t.clientY, time: performance.now() };
  }, { passive: true });
  stage.addEventListener('touchend', (event) => {
    if (!swipe || event.changedTouches.length !== 1) return;
    const t = event.changedTouches[0];
    const dx = t.clientX - swipe.x, dy = t.clientY - swipe.y;
    const quick = performance.now() - swipe.time < 1000;
    swipe = null;
    if (quick && Math.abs(dx) >= 40 && Math.abs(dx) > 1.5 * Math.abs(dy)) {
      typeCode(dx < 0 ? 'ArrowRight' : 'ArrowLeft', 0);
      event.preventDefault();
    }
  });
  stage.addEventListener('pointerdown', () => canvas.focus());

  // ---- Toolbar.

  $('fullscreen-button').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => notice('This browser allows no fullscreen here.'));
    }
    canvas.focus();
  });
  $('screenshot-button').addEventListener('click', () => {
    if (state.running) { state.module._fm_page_command(Command.screenshot); wake(); }
    canvas.focus();
  });
  $('diskette-button').hidden = !settings.diskettes;
  $('diskette-button').addEventListener('click', () => {
    if (state.running) { state.module._fm_page_command(Command.nextDisketteA); wake(); }
    canvas.focus();
  });

  // ---- Settings and help.

  const form = $('settings').querySelector('form');
  $('settings-button').addEventListener('click', () => {
    form.scale.value = settings.scale;
    form.adapter.value = String(settings.adapter);
    form.diskettes.checked = settings.diskettes;
    form.numlock.checked = settings.numlock;
    $('settings').showModal();
  });
  $('settings').addEventListener('close', () => {
    if ($('settings').returnValue !== 'apply') { canvas.focus(); return; }
    const chosen = {
      scale: form.scale.value, adapter: form.adapter.value,
      diskettes: form.diskettes.checked, numlock: form.numlock.checked,
    };
    localStorage.setItem('fore-mentor-page', JSON.stringify(chosen));
    // The address's own settings would win over the chosen ones.
    location.replace(location.pathname);
  });

  function showKeyHelp(module) {
    let help;
    try { help = JSON.parse(module.UTF8ToString(module._fm_page_key_help())); } catch (e) { return; }
    const body = $('key-help').tBodies[0];
    const add = (heading, rows) => {
      const th = document.createElement('th');
      th.colSpan = 2;
      th.textContent = heading;
      body.insertRow().appendChild(th);
      for (const [keys, does] of rows) {
        const row = body.insertRow();
        row.insertCell().textContent = keys;
        row.insertCell().textContent = does;
      }
    };
    add('In Fore Mentor', help.program);
    add('On this page', help.page);
  }

  // ---- Printed sheets: each a PNG, and all of a job in the browser's print dialog.

  let currentJob = null;
  let jobNumber = 0;
  function printJob() {
    if (!currentJob) currentJob = { number: ++jobNumber, pending: [], sheets: [] };
    return currentJob;
  }

  function pngOf(picture) {
    const c = document.createElement('canvas');
    c.width = picture.width;
    c.height = picture.height;
    c.getContext('2d').putImageData(picture, 0, 0);
    return new Promise((resolve) => c.toBlob(resolve, 'image/png'));
  }

  function sheetPng(dots, width, height, dpiX, dpiY) {
    const picture = new ImageData(width, height);
    const data = new Uint32Array(picture.data.buffer);
    const black = 0xff000000, white = 0xffffffff;
    for (let i = 0; i < dots.length; i++) data[i] = dots[i] ? black : white;
    return pngOf(picture).then((blob) => ({ blob, url: URL.createObjectURL(blob), width, height, dpiX, dpiY }));
  }

  function sheetName(job, index) {
    return `fore-mentor-print-${String(job.number).padStart(3, '0')}-sheet-${String(index + 1).padStart(2, '0')}.png`;
  }

  function showJob(job, pages) {
    $('prints').hidden = false;
    $('print-status').textContent = `Printed ${pages} ${pages === 1 ? 'sheet' : 'sheets'}:`;
    const list = $('print-sheets');
    list.textContent = '';
    job.sheets.forEach((sheet, i) => {
      const a = document.createElement('a');
      a.href = sheet.url;
      a.download = sheetName(job, i);
      a.textContent = `Sheet ${i + 1}`;
      list.appendChild(a);
    });
    $('print-button').hidden = job.sheets.length === 0;
    $('print-button').onclick = () => printSheets(job);
  }
  $('prints-close').addEventListener('click', () => { $('prints').hidden = true; canvas.focus(); });

  // The sheets in a frame of their own, each on its own page at its own size.
  function printSheets(job) {
    const old = document.getElementById('print-frame');
    if (old) old.remove();
    const frame = document.createElement('iframe');
    frame.id = 'print-frame';
    frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0';
    document.body.appendChild(frame);
    const doc = frame.contentDocument;
    doc.open();
    doc.write('<!doctype html><title>Fore Mentor</title><style>@page{size:letter;margin:0}' +
              'html,body{margin:0}img{display:block;break-after:page}</style>');
    doc.close();
    const loads = job.sheets.map((sheet) => {
      const img = doc.createElement('img');
      img.style.width = (sheet.width / sheet.dpiX) + 'in';
      img.style.height = (sheet.height / sheet.dpiY) + 'in';
      img.src = sheet.url;
      doc.body.appendChild(img);
      return img.decode().catch(() => {});
    });
    state.printFrame = frame;
    Promise.all(loads).then(() => {
      state.printDialogs++;
      frame.contentWindow.print();
    });
  }

  function download(url, name) {
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }

  // ---- Loading, with a bar over every byte of the program and the library.

  function fetchWithProgress(url, expected, progress) {
    return fetch(url).then((response) => {
      if (!response.ok) throw new Error(`${url}: the server answered ${response.status} ${response.statusText}`);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      const reader = response.body.getReader();
      const parts = [];
      let received = 0;
      const pump = () => reader.read().then(({ done, value }) => {
        if (done) {
          const all = new Uint8Array(received);
          let at = 0;
          for (const p of parts) { all.set(p, at); at += p.length; }
          return all.buffer;
        }
        parts.push(value);
        received += value.length;
        progress(Math.min(received, expected || received));
        return pump();
      });
      return pump();
    }, (error) => {
      throw new Error(`${url} could not be fetched (${error.message}).` +
        (location.protocol === 'file:' ? ' Open the page from a web server: make web-serve.' : ''));
    });
  }

  function loadScript(url) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = url;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${url} could not be loaded.`));
      document.head.appendChild(script);
    });
  }

  function start() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
      fail('This browser cannot run WebAssembly, which Fore Mentor needs. ' +
           'A current Firefox, Chrome, Edge or Safari can.');
      return;
    }
    const bar = $('loading-bar');
    fetch('fore-mentor-files.json', { cache: 'no-cache' })
      .then((r) => (r.ok ? r.json() : {}), () => ({}))
      .then((files) => {
        const version = files.version ? `?v=${files.version}` : '';
        const total = (files.wasm || 0) + (files.data || 0);
        const got = { wasm: 0, data: 0 };
        const progress = (which) => (n) => {
          got[which] = n;
          const sum = got.wasm + got.data;
          if (total) bar.value = sum / total;
          $('loading-text').textContent = `${(sum / 1048576).toFixed(1)} MB` +
            (total ? ` of ${(total / 1048576).toFixed(1)} MB` : '');
        };
        return Promise.all([
          fetchWithProgress('fore-mentor.wasm' + version, files.wasm, progress('wasm')),
          fetchWithProgress('fore-mentor.data' + version, files.data, progress('data')),
          loadScript('fore-mentor.js' + version),
        ]);
      })
      .then(([wasm, data]) => {
        if (typeof window.ForeMentor !== 'function') throw new Error('fore-mentor.js is not the program.');
        resizeCanvas();
        return window.ForeMentor({
          arguments: commandLine(),
          wasmBinary: wasm,
          getPreloadedPackage: () => data,
          fmPage,
          preRun: [(module) => mountStorage(module)],
          onRuntimeInitialized() {
            // `this` is the module; the program starts right after this.
            state.module = this;
            state.running = true;
            showKeyHelp(this);
          },
          print: (text) => console.log(text),
          printErr: (text) => console.warn(text),
          onAbort: (what) => fail(`Fore Mentor stopped: ${what}`),
        });
      })
      .then((module) => {
        state.module = module;
        canvas.focus();
      })
      .catch((error) => fail(String(error.message || error)));
  }

  start();
})();

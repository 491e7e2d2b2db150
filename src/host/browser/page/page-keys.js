// The keyboard, the touch key bar and swipes, typed into the program; the browser keeps Tab
// (focus moves between the screen and the page's controls) and the keys the program does not
// read.
import { $ } from './page-ui.js';

function modifierBits(event) {
  const altGraph = event.getModifierState && event.getModifierState('AltGraph');
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGraph ? 2 : 0) |
         (event.altKey && !altGraph ? 4 : 0);
}

// A key bar key repeats while it is held, as a keyboard's does.
function holdKey(button, type) {
  let repeat = 0;
  const stop = () => { clearTimeout(repeat); clearInterval(repeat); };
  const start = (event) => {
    event.preventDefault();  // keeps the focus (and a raised keyboard) where it is
    type();
    stop();
    repeat = setTimeout(() => { repeat = setInterval(type, 90); }, 450);
  };
  button.addEventListener('pointerdown', start);
  for (const end of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(end, stop);
  // From the keyboard (a focused key bar button) a click is the key.
  button.addEventListener('click', (event) => { if (event.detail === 0) type(); });
}

// `program` types: typeCode(code, bits) and typeCharacter(codePoint) answer whether the program
// reads the key. `blocked()` says when keys belong to the page (a dialog is open).
export function wireKeys(program, { blocked, screen, stage }) {
  const typing = $('typing');

  window.addEventListener('keydown', (event) => {
    if (!program.running() || blocked() || event.metaKey || event.isComposing) return;
    // Tab moves the browser's focus; the program reads no Tab.
    if (event.key === 'Tab') return;
    const target = event.target;
    // A focused button or link keeps RETURN and the space bar for itself.
    if ((target instanceof HTMLButtonElement || target instanceof HTMLAnchorElement) &&
        (event.key === 'Enter' || event.key === ' ')) return;
    if ((target instanceof HTMLInputElement && target !== typing) || target instanceof HTMLSelectElement) return;
    const bits = modifierBits(event);
    if (program.typeCode(event.code, bits)) {
      event.preventDefault();
      return;
    }
    const single = [...event.key].length === 1;
    if (single && (bits & 6) === 0 && program.typeCharacter(event.key.codePointAt(0))) event.preventDefault();
  });

  // The soft keyboard of a phone often gives no key codes: what it types comes as input.
  typing.addEventListener('beforeinput', (event) => {
    if (!program.running()) return;
    event.preventDefault();
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText') {
      for (const c of event.data || '') program.typeCharacter(c.codePointAt(0));
    } else if (event.inputType === 'deleteContentBackward') {
      program.typeCode('Backspace', 0);
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      program.typeCode('Enter', 0);
    }
  });
  typing.addEventListener('input', () => { typing.value = ''; });

  for (const button of document.querySelectorAll('#keybar button[data-code]')) {
    holdKey(button, () => program.typeCode(button.dataset.code, 0));
  }
  $('type-button').addEventListener('pointerdown', (event) => { event.preventDefault(); });
  $('type-button').addEventListener('click', () => {
    typing.value = '';
    typing.focus();
  });

  // Touch on the screen: a swipe to the left is the next page (Right), to the right the page
  // before (Left); a tap gives the screen the keyboard.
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
      program.typeCode(dx < 0 ? 'ArrowRight' : 'ArrowLeft', 0);
      event.preventDefault();
    }
  });
  // The screen's text lies over it: a press there gives the screen the keys all the same (and
  // leaves the text to be selected).
  stage.addEventListener('pointerdown', (event) => {
    if (event.target === screen || event.target.closest('#text-layer')) screen.focus({ preventScroll: true });
  });
}

// The page's own settings (how the picture is scaled, the PC it shows), and the program's
// settings file kept in the browser's storage between visits.

const pageKey = 'fore-mentor-page';
const fileKey = 'fore-mentor-settings-file';

const defaults = { scale: 'aspect', adapter: '9', diskettes: false, numlock: false };
const scales = ['aspect', 'integer', 'stretch'];
const adapters = ['9', '3', '2', '1', '7'];

function storage() {
  try { return window.localStorage; } catch (e) { return null; }
}

// The page's settings: those chosen in its Settings, or the address's query (?scale=integer).
export function loadPageSettings() {
  let stored = {};
  try { stored = JSON.parse(storage()?.getItem(pageKey) || '{}'); } catch (e) { /* none */ }
  const settings = Object.assign({}, defaults, stored);
  const query = new URLSearchParams(location.search);
  if (query.has('scale')) settings.scale = query.get('scale');
  if (query.has('adapter')) settings.adapter = query.get('adapter');
  if (query.has('diskettes')) settings.diskettes = query.get('diskettes') === '1';
  if (query.has('numlock')) settings.numlock = query.get('numlock') === '1';
  if (!scales.includes(settings.scale)) settings.scale = 'aspect';
  if (!adapters.includes(String(settings.adapter))) settings.adapter = '9';
  return settings;
}

export function savePageSettings(settings) {
  storage()?.setItem(pageKey, JSON.stringify(settings));
}

// Line by line: where this run left a line as it found it, another tab's change of it stands;
// where both changed it, this run's (the later) wins, and that is reported.
export function mergeLines(base, mine, theirs) {
  if (theirs === null || theirs === base || base === null) return { text: mine, replaced: false };
  const b = base.split('\n'), m = mine.split('\n'), t = theirs.split('\n');
  if (b.length !== m.length || t.length !== m.length) return { text: mine, replaced: theirs !== mine };
  let replaced = false;
  const merged = m.map((line, i) => {
    if (line === b[i]) return t[i];
    if (t[i] !== b[i] && t[i] !== line) replaced = true;
    return line;
  });
  return { text: merged.join('\n'), replaced };
}

// The settings file as the program last wrote it, kept in localStorage: it is written at once
// (a page being closed gets no time for anything slower), and other tabs hear of it.
export class KeptSettingsFile {
  constructor() {
    this.base = null;      // the file as this run of the program read or last wrote it
    this.enabled = true;
    this.onOtherTab = null;
    window.addEventListener('storage', (event) => {
      if (event.key === fileKey && this.onOtherTab) this.onOtherTab(event.newValue);
    });
  }

  // What the program starts on (null: nothing kept, a first start).
  forStart() {
    this.base = storage()?.getItem(fileKey) ?? null;
    return this.base;
  }

  // The program wrote `text`: keeps it, merged with what another tab kept meanwhile. Answers
  // { kept, replaced }: replaced when a choice another tab kept gave way to this run's.
  keep(text) {
    const store = storage();
    if (!this.enabled || !store) return { kept: false, replaced: false };
    const theirs = store.getItem(fileKey);
    const merged = mergeLines(this.base, text, theirs);
    try {
      store.setItem(fileKey, merged.text);
    } catch (e) {
      return { kept: false, replaced: false };
    }
    this.base = text;
    return { kept: true, replaced: merged.replaced, text: merged.text };
  }

  // Forgets the kept file; nothing this run writes afterwards is kept.
  forget() {
    this.enabled = false;
    storage()?.removeItem(fileKey);
  }
}

// The screen in words, from the host's reading of it (the same reading the terminal speaks):
// a text layer over the picture, real text in reading order that screen readers read and
// people can select and copy; spoken notes of what changed (a new screen, the menu's chosen
// row, a message); and the reading view, the same text reflowed at the browser's own size
// with the screen's pictures between it. It changes only when the host hands over a new
// reading, right after the frame that changed it was drawn.
import { $ } from './page-ui.js';

const el = (tag, className, text) => {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
};

// Sentences joined, each ended once.
function sentences(texts) {
  return texts.filter(Boolean).map((t) => (/[.!?:]$/.test(t) ? t : `${t}.`)).join(' ');
}

function itemText(item) {
  if (item.kind === 'keys') return `Keys: ${item.keys.map((k) => `${k.key} ${k.label}`).join(', ')}`;
  if (item.kind === 'picture') return `Picture: ${item.text}`;
  return item.text;
}

function menuRows(part) {
  return part.items.filter((i) => i.kind === 'menu_row');
}

// What is said of a whole screen when it appears.
function screenSpeech(reading) {
  const active = reading.parts.find((p) => p.active) || reading.parts[0];
  if (!active) return '';
  if (reading.role === 'menu') {
    const rows = menuRows(active);
    const chosen = rows.findIndex((r) => r.chosen);
    const title = active.title || reading.title;
    return `${title ? `${title}, ` : ''}menu, ${rows.length} items. ` +
      (chosen >= 0 ? `${rows[chosen].text}, ${chosen + 1} of ${rows.length}.` : '');
  }
  const parts = reading.role === 'page' ? reading.parts.filter((p) => !p.behind) : [active];
  return sentences(parts.flatMap((p) => [p.title, ...p.items.map(itemText)]));
}

// The chosen row alone, when only it moved.
function chosenSpeech(reading) {
  const active = reading.parts.find((p) => p.active) || reading.parts[0];
  const rows = active ? menuRows(active) : [];
  const chosen = rows.findIndex((r) => r.chosen);
  return chosen >= 0 ? `${rows[chosen].text}, ${chosen + 1} of ${rows.length}` : '';
}

// The reading with the chosen row taken out: equal for two screens of one menu.
function shape(reading) {
  return JSON.stringify(reading, (key, value) => (key === 'chosen' || key === 'focus' ? undefined : value));
}

export class ScreenText {
  // `pictureOf(where, columns, rows)` gives a canvas holding the cells `where` of the screen.
  constructor(state, pictureOf) {
    this.state = state;
    this.pictureOf = pictureOf;
    this.layer = $('text-layer');
    this.view = $('reading-view');
    this.polite = $('announce');
    this.urgent = $('alert');
    this.last = null;
    this.grid = { columns: 80, rows: 25 };
    this.viewShown = false;
  }

  // A new reading of the screen, as JSON.
  show(json, columns, rows) {
    let reading;
    try { reading = JSON.parse(json); } catch (e) { return; }
    this.grid = { columns, rows };
    const before = this.last;
    this.last = reading;
    this.state.readings = (this.state.readings || 0) + 1;
    this.state.reading = reading;
    const sameScreen = before && shape(before) === shape(reading);
    this.fill(this.layer, reading, false);
    if (this.viewShown) {
      this.fill(this.view, reading, true);
      // A new screen is read from its top; in a menu the chosen row stays in view.
      if (!sameScreen) this.view.scrollTop = 0;
      this.view.querySelector('.chosen')?.scrollIntoView({ block: 'nearest' });
    }
    this.speak(before, reading);
  }

  speak(before, reading) {
    let text;
    if (before && reading.role === 'menu' && before.role === 'menu' && shape(before) === shape(reading)) {
      text = chosenSpeech(reading);
    } else {
      text = screenSpeech(reading);
    }
    const region = reading.role === 'message' ? this.urgent : this.polite;
    const other = region === this.urgent ? this.polite : this.urgent;
    other.textContent = '';
    // The same words again (the same row reached anew) are said again too.
    region.textContent = region.textContent === text ? `${text}\u00a0` : text;
    this.state.announced = text;
  }

  // The program has ended: no screen to read.
  clear() {
    this.last = null;
    this.state.reading = null;
    this.layer.replaceChildren();
    this.view.replaceChildren();
  }

  // Where the picture is on the page, in CSS pixels, for the layer to lie on it.
  place(placement, ratio) {
    const s = this.layer.style;
    s.left = `${placement.x / ratio}px`;
    s.top = `${placement.y / ratio}px`;
    s.width = `${placement.width / ratio}px`;
    s.height = `${placement.height / ratio}px`;
    s.setProperty('--cell-height', `${placement.height / ratio / this.grid.rows}px`);
  }

  showView(shown) {
    this.viewShown = shown;
    this.view.hidden = !shown;
    // One text for screen readers at a time: the view's when it is shown.
    this.layer.setAttribute('aria-hidden', String(shown));
    if (shown && this.last) this.fill(this.view, this.last, true);
  }

  // The reading as DOM: in the layer each item lies on its cells; in the view it flows.
  fill(box, reading, flowing) {
    const { columns, rows } = this.grid;
    const at = (e, where) => {
      if (flowing || !where) return e;
      e.style.left = `${(where.column / columns) * 100}%`;
      e.style.top = `${(where.row / rows) * 100}%`;
      e.style.width = `${(where.columns / columns) * 100}%`;
      e.style.minHeight = `${(where.rows / rows) * 100}%`;
      return e;
    };
    const content = document.createDocumentFragment();
    for (const part of reading.parts) {
      const section = el('section', `part${part.active ? ' active' : ''}`);
      if (part.title) {
        section.setAttribute('aria-label', part.title);
        if (flowing || part.behind) section.appendChild(el('h2', null, part.title));
      }
      if (part.behind) { content.appendChild(section); continue; }
      let list = null;
      for (const item of part.items) {
        if (item.kind !== 'menu_row') list = null;
        let e;
        switch (item.kind) {
          case 'heading': e = el(flowing ? 'h2' : 'h3', 'heading', item.text); break;
          case 'paragraph': e = el('p', 'paragraph', item.text); break;
          case 'menu_row':
            if (!list) {
              list = section.appendChild(el('ul', 'menu'));
              if (part.title) list.setAttribute('aria-label', part.title);
            }
            e = el('li', item.chosen ? 'row chosen' : 'row', item.text);
            if (item.chosen) e.setAttribute('aria-current', 'true');
            list.appendChild(at(e, item.where));
            continue;
          case 'keys':
            e = el('ul', 'keys');
            e.setAttribute('aria-label', 'Keys');
            for (const k of item.keys) {
              const li = el('li');
              li.append(el('kbd', null, k.key), ` ${k.label}`);
              e.appendChild(li);
            }
            break;
          case 'picture':
            if (flowing) {
              e = el('figure', 'picture');
              const picture = this.pictureOf(item.where, columns, rows);
              if (picture) {
                picture.setAttribute('role', 'img');
                picture.setAttribute('aria-label', item.text);
                e.appendChild(picture);
              }
              e.appendChild(el('figcaption', null, item.text));
            } else {
              e = el('p', 'picture', `Picture: ${item.text}`);
            }
            break;
          default: e = el('p', 'line', item.text);
        }
        section.appendChild(at(e, item.where));
      }
      content.appendChild(section);
    }
    box.replaceChildren(content);
    box.dataset.role = reading.role;
  }
}

// What the program hands out: screenshots as PNG downloads, and printed sheets shown on the page,
// offered as PNG files and to the browser's print dialog, each upright at its true size.
import { $, notice } from './page-ui.js';

export function download(url, name) {
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

function pngOf(picture) {
  const c = document.createElement('canvas');
  c.width = picture.width;
  c.height = picture.height;
  c.getContext('2d').putImageData(picture, 0, 0);
  return new Promise((resolve) => c.toBlob(resolve, 'image/png'));
}

const number = (n, digits) => String(n).padStart(digits, '0');

export class Prints {
  constructor(state, giveFocusBack) {
    this.state = state;
    this.currentJob = null;
    this.jobNumber = 0;
    this.giveFocusBack = giveFocusBack;
    $('prints-close').addEventListener('click', () => { $('prints').hidden = true; giveFocusBack(); });
  }

  // An RGB picture of the screen, as the window shows it.
  screenshot(rgb, width, height) {
    const picture = new ImageData(width, height);
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      picture.data[j] = rgb[i];
      picture.data[j + 1] = rgb[i + 1];
      picture.data[j + 2] = rgb[i + 2];
      picture.data[j + 3] = 255;
    }
    const name = `fore-mentor-screenshot-${number(this.state.screenshots.length + 1, 3)}.png`;
    pngOf(picture).then((blob) => {
      const url = URL.createObjectURL(blob);
      this.state.screenshots.push({ name, url, blob });
      download(url, name);
      notice(`Screenshot ${name}`);
    });
  }

  job() {
    if (!this.currentJob) this.currentJob = { number: ++this.jobNumber, pending: [], sheets: [] };
    return this.currentJob;
  }

  // A sheet upright, at `dpi` dots an inch both ways; `turned` when the printer printed it
  // sideways.
  sheet(dots, width, height, dpi, turned) {
    const picture = new ImageData(width, height);
    const data = new Uint32Array(picture.data.buffer);
    for (let i = 0; i < dots.length; i++) data[i] = dots[i] ? 0xff000000 : 0xffffffff;
    this.job().pending.push(pngOf(picture).then((blob) =>
      ({ blob, url: URL.createObjectURL(blob), width, height, dpi, turned })));
  }

  jobDone(pages) {
    const job = this.job();
    this.currentJob = null;
    Promise.all(job.pending).then((sheets) => {
      job.sheets = sheets;
      this.state.jobs.push(job);
      this.show(job, pages);
    });
  }

  printing(bytes, sheets) {
    this.state.printReports++;
    $('prints').hidden = false;
    $('print-button').hidden = true;
    $('print-sheets').textContent = '';
    $('print-status').textContent =
      `Printing\u2026 ${sheets} ${sheets === 1 ? 'sheet' : 'sheets'}, ${Math.round(bytes / 1024)} KB sent to the printer`;
  }

  sheetName(job, index) {
    return `fore-mentor-print-${number(job.number, 3)}-sheet-${number(index + 1, 2)}.png`;
  }

  show(job, pages) {
    $('prints').hidden = false;
    $('print-status').textContent = `Printed ${pages} ${pages === 1 ? 'sheet' : 'sheets'}:`;
    const list = $('print-sheets');
    list.textContent = '';
    job.sheets.forEach((sheet, i) => {
      const a = document.createElement('a');
      a.href = sheet.url;
      a.download = this.sheetName(job, i);
      a.title = `Sheet ${i + 1} as a PNG file`;
      const img = document.createElement('img');
      img.src = sheet.url;
      img.alt = `Sheet ${i + 1}`;
      // Its true proportions: the dots are square.
      img.style.aspectRatio = `${sheet.width} / ${sheet.height}`;
      a.appendChild(img);
      list.appendChild(a);
    });
    $('print-button').hidden = job.sheets.length === 0;
    $('print-button').onclick = () => { this.printSheets(job); this.giveFocusBack(); };
  }

  // The sheets in a frame of their own, each on a page of its own size (turned sheets on
  // landscape pages), at their size.
  printSheets(job) {
    document.getElementById('print-frame')?.remove();
    const frame = document.createElement('iframe');
    frame.id = 'print-frame';
    frame.title = 'The printed sheets, for the print dialog';
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.style.cssText = 'position:fixed;right:0;bottom:0;width:0;height:0;border:0';
    document.body.appendChild(frame);
    const inches = (dots, dpi) => `${+(dots / dpi).toFixed(3)}in`;
    const sizes = new Map();
    for (const sheet of job.sheets) {
      const size = `${inches(sheet.width, sheet.dpi)} ${inches(sheet.height, sheet.dpi)}`;
      if (!sizes.has(size)) sizes.set(size, `sheet${sizes.size + 1}`);
    }
    const pages = [...sizes].map(([size, name]) => `@page ${name}{size:${size};margin:0}`).join('');
    const doc = frame.contentDocument;
    doc.open();
    doc.write(`<!doctype html><title>Fore Mentor</title><style>@page{margin:0}${pages}` +
              'html,body{margin:0}img{display:block;break-after:page}</style>');
    doc.close();
    const loads = job.sheets.map((sheet) => {
      const img = doc.createElement('img');
      img.style.width = inches(sheet.width, sheet.dpi);
      img.style.height = inches(sheet.height, sheet.dpi);
      img.style.setProperty('page', sizes.get(`${img.style.width} ${img.style.height}`));
      img.src = sheet.url;
      doc.body.appendChild(img);
      return img.decode().catch(() => {});
    });
    this.state.printFrame = frame;
    Promise.all(loads).then(() => {
      this.state.printDialogs++;
      frame.contentWindow.print();
    });
  }
}

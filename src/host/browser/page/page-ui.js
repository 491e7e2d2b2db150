// Small things every part of the page uses.

export const $ = (id) => document.getElementById(id);

let noticeTimer = 0;
// A line in the toolbar (a live region, so that screen readers say it); gone after a while
// unless `lasting`.
export function notice(text, lasting = false) {
  $('notice').textContent = text;
  clearTimeout(noticeTimer);
  if (!lasting) noticeTimer = setTimeout(() => { $('notice').textContent = ''; }, 5000);
}

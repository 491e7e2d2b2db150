// Offline use: the service worker (fore-mentor-sw.js, beside the page) keeps the site's files,
// so that the page starts without a network after one visit. It is registered once the program
// runs, so that it never competes with the first load for the network.
import { notice } from './page-ui.js';

export function offerOffline(state) {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  const workers = navigator.serviceWorker;
  let controlled = Boolean(workers.controller);
  workers.addEventListener('controllerchange', () => {
    // A new version took over: what runs now is the old one, and stays until the next start.
    if (controlled) {
      state.newVersion = true;
      notice('A new version of Fore Mentor is ready: it starts when you next open the page.', true);
    }
    controlled = true;
  });
  workers.register('fore-mentor-sw.js').then(() => workers.ready).then(() => {
    state.offlineReady = true;
  }, (error) => console.warn(`Fore Mentor keeps no files for offline use: ${error.message}`));
}

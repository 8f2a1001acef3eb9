import * as h from './harness.mjs';
const server = await h.startServer(h.siteDir());
const b = await h.openContext();
try {
  await h.openGame(b.page, server.url);
  console.log(await h.shown(b.page));
  await h.screenshot(b.page, 'smoke-menu');
  await h.startFromPage(b.page);
  console.log(await h.shown(b.page));
  await h.screenshot(b.page, 'smoke-question');
} catch (e) { console.log('ERR', e.message); }
console.log(b.consoleLines.join('\n'));
console.log(server.responses);
await b.close(); await server.close();

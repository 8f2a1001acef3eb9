// Assembles the browser build's site: the page's files, the program, its face and the
// documents; the app icons drawn from icon.svg; versioned addresses for the files the page
// loads by name; a Workbox service worker that precaches every file with its revision; and a
// gzip and a brotli copy beside every file a first visit fetches.
//   node web/site/make_site.mjs OUT_DIR PAGE_DIR FILE...   (FILEs are copied as they are)
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { generateSW } from 'workbox-build';

// The files the page loads by the addresses it names: the program, its face, the page's
// style, scripts and tab icon. Their addresses carry a content hash ("?v=..."), so a browser
// may keep them as long as it likes, and the service worker's first precache asks for the
// very addresses the page has just fetched, which the HTTP cache answers instead of the
// server. A file that names others comes after them, so that its hash covers their
// addresses. (The app icons keep their plain addresses: the manifest names them.)
export const VERSIONED_FILES = ['nubello_web.js', 'nubello_web.wasm', 'NubelloKorean.woff2', 'icon.svg',
  'page.css', 'log_store.js', 'page.js', 'report_dialog.js', 'program_loader.js', 'read_aloud.js',
  'offline_app.js'];
// Files that name the versioned ones, and so are rewritten with their versioned addresses;
// index.html itself keeps its address (the site's own).
const NAMING_FILES = ['page.css', 'index.html'];
// The program's WebAssembly; its size goes into the page, which shows loading progress
// against it whatever encoding the server sends.
const PROGRAM_WASM = 'nubello_web.wasm';
// The app icons, drawn from the page's own picture.
const ICON_SOURCE = 'icon.svg';
const ICON_SIZES = [192, 512];
// What is precompressed: the files a first visit fetches that compress well. The documents
// the guide links to (.md, .txt) stay plain, so the server names their character set;
// pictures and WOFF2 are compressed already.
const COMPRESSED_EXTENSIONS = new Set(['.html', '.js', '.css', '.wasm', '.webmanifest', '.svg']);
const COMPRESS_MIN_BYTES = 1024;
export const SERVICE_WORKER = 'sw.js';

function contentHash(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex').slice(0, 16);
}

// The content version of each versioned file the site holds, by name.
export function siteVersions(dir) {
  const versions = {};
  for (const name of VERSIONED_FILES) {
    if (fs.existsSync(path.join(dir, name))) versions[name] = contentHash(path.join(dir, name));
  }
  return versions;
}

// Rewrites every quoted mention of a versioned file in the naming files to its versioned
// address, and gives the page the WebAssembly's size. A naming file that is versioned itself
// (the style sheet) is rewritten before its own hash is taken, so the versions come out as
// siteVersions finds them in the finished site.
function versionAddresses(dir) {
  const versions = {};
  const rewrite = (naming) => {
    const file = path.join(dir, naming);
    if (!fs.existsSync(file)) return;
    let text = fs.readFileSync(file, 'utf8');
    for (const [name, hash] of Object.entries(versions)) {
      text = text.split(`"${name}"`).join(`"${name}?v=${hash}"`);
    }
    const wasm = path.join(dir, PROGRAM_WASM);
    if (naming === 'index.html' && fs.existsSync(wasm)) {
      text = text.replace('data-program-wasm-bytes=""', `data-program-wasm-bytes="${fs.statSync(wasm).size}"`);
    }
    fs.writeFileSync(file, text);
  };
  for (const name of VERSIONED_FILES) {
    if (NAMING_FILES.includes(name)) rewrite(name);
    if (fs.existsSync(path.join(dir, name))) versions[name] = contentHash(path.join(dir, name));
  }
  for (const naming of NAMING_FILES) {
    if (!VERSIONED_FILES.includes(naming)) rewrite(naming);
  }
  return versions;
}

function drawIcons(dir) {
  const source = path.join(dir, ICON_SOURCE);
  if (!fs.existsSync(source)) return;
  for (const size of ICON_SIZES) {
    const out = path.join(dir, `icon-${size}.png`);
    const result = spawnSync('rsvg-convert', ['-w', String(size), '-h', String(size), '-o', out, source],
      { stdio: ['ignore', 'inherit', 'inherit'] });
    if (result.status !== 0) throw new Error(`rsvg-convert could not draw ${out}`);
  }
}

// Generates the service worker: every file of the site precached under its revision (the
// versioned files under their versioned address); a new worker waits until the page asks it
// to take over, so a game in progress is never switched under the player.
export async function writeServiceWorker(dir, versions = {}) {
  fs.rmSync(path.join(dir, SERVICE_WORKER), { force: true });
  const versionEntries = async (entries) => ({
    manifest: entries.map((entry) => (versions[entry.url]
      ? { ...entry, url: `${entry.url}?v=${versions[entry.url]}`, revision: null }
      : entry)),
    warnings: [],
  });
  const { count, size, warnings } = await generateSW({
    globDirectory: dir,
    globPatterns: ['**/*'],
    globIgnores: ['**/*.br', '**/*.gz', SERVICE_WORKER],
    swDest: path.join(dir, SERVICE_WORKER),
    mode: 'production',
    sourcemap: false,
    inlineWorkboxRuntime: true,
    disableDevLogs: true,
    cacheId: 'nubello',
    cleanupOutdatedCaches: true,
    clientsClaim: true,
    skipWaiting: false,
    maximumFileSizeToCacheInBytes: 8 * 1024 * 1024,
    manifestTransforms: [versionEntries],
  });
  for (const warning of warnings) process.stderr.write(`make_site: ${warning}\n`);
  return { count, size };
}

// Writes NAME.gz and NAME.br beside every file worth compressing; a copy that would not be
// smaller is not written.
export function precompress(dir) {
  const written = [];
  for (const name of fs.readdirSync(dir)) {
    const file = path.join(dir, name);
    const stat = fs.statSync(file);
    if (!stat.isFile() || !COMPRESSED_EXTENSIONS.has(path.extname(name)) || stat.size < COMPRESS_MIN_BYTES) continue;
    const body = fs.readFileSync(file);
    const copies = {
      gz: zlib.gzipSync(body, { level: 9 }),
      br: zlib.brotliCompressSync(body, {
        params: {
          [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
          [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length,
        },
      }),
    };
    for (const [extension, copy] of Object.entries(copies)) {
      const target = `${file}.${extension}`;
      fs.rmSync(target, { force: true });
      if (copy.length >= body.length) continue;
      fs.writeFileSync(target, copy);
      written.push(path.basename(target));
    }
  }
  return written;
}

// Builds the whole site in a fresh folder beside OUT_DIR, then puts it in OUT_DIR's place.
export async function makeSite(outDir, pageDir, files) {
  const stage = fs.mkdtempSync(`${outDir.replace(/\/+$/, '')}.partial-`);
  try {
    for (const name of fs.readdirSync(pageDir)) {
      const source = path.join(pageDir, name);
      if (fs.statSync(source).isFile()) fs.copyFileSync(source, path.join(stage, name));
    }
    for (const file of files) fs.copyFileSync(file, path.join(stage, path.basename(file)));
    drawIcons(stage);
    const versions = versionAddresses(stage);
    const { count, size } = await writeServiceWorker(stage, versions);
    precompress(stage);
    fs.rmSync(outDir, { recursive: true, force: true });
    fs.renameSync(stage, outDir);
    return { count, size };
  } catch (error) {
    fs.rmSync(stage, { recursive: true, force: true });
    throw error;
  }
}

async function main() {
  const [outDir, pageDir, ...files] = process.argv.slice(2);
  if (!outDir || !pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) {
    process.stderr.write('usage: node make_site.mjs OUT_DIR PAGE_DIR FILE...  (PAGE_DIR holds index.html)\n');
    process.exit(2);
  }
  const { count, size } = await makeSite(path.resolve(outDir), pageDir, files);
  process.stderr.write(`make_site: ${outDir}: ${count} files precached (${size} bytes)\n`);
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((error) => {
    process.stderr.write(`make_site: ${error.stack || error}\n`);
    process.exit(1);
  });
}

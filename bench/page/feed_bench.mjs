// Measures what the page scripts cost the site's main thread while the mobile feed grows.
//
//   node bench/page/feed_bench.mjs
//
// A synthetic mobile feed at https://m.facebook.com/ grows by 200 batches of 5 posts to 1,000
// posts (with sponsored labels, AI labels, reels, story markers and filtered sections mixed in).
// Each batch is appended in one task; the time from the append until every mutation observer
// has run is taken in the page. The same page is measured with every feature on and without
// any script. The compose tool is taken from LUMERA_COMPOSE_SCRIPT, else from build/.
//
// LUMERA_BENCH_PROFILE=1 wraps every observer, timer and frame callback of the page
// (callback_meter.js) and prints each piece's share of the time per batch; the wrapping costs
// time itself, so the headline figures of such a run are not comparable with a plain run.
// LUMERA_BENCH_IDLE_SECONDS=N waits N seconds after the feed has grown, with nothing changing,
// and prints which callbacks ran meanwhile (it implies the profiling wrappers).
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const composeTool =
  process.env.LUMERA_COMPOSE_SCRIPT || path.join(repo, 'build/tools/lumera-compose-script');

const idleSeconds = Number(process.env.LUMERA_BENCH_IDLE_SECONDS || 0);
const profiling = process.env.LUMERA_BENCH_PROFILE === '1' || idleSeconds > 0;
const callbackMeter = readFileSync(path.join(repo, 'bench/page/callback_meter.js'), 'utf8');

const BATCHES = 200;
const POSTS_PER_BATCH = 5;
const EVERY_FEATURE = JSON.stringify({
  adblock: true,
  enable_download_content: true,
  amoled_black: true,
  hide_groups: true,
  hide_pymk: true,
  hide_reels: true,
  hide_stories: true,
  hide_suggested: true,
});

const PAGE = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><meta name="theme-color" content="#242526">
<title>Facebook</title>
<style>.card{background-color:#242526;} .chip{background-color:#3a3b3c;} .t{color:#e4e6eb;}</style>
</head><body>
<div id="screen-root">
  <div data-mcomponent="MContainer"><div role="button" aria-label="Facebook"><span>\u{F1946}</span></div></div>
  <div id="feed"></div>
</div></body></html>`;

// The markup of post number `n`: mostly ordinary posts, with the site's special cases mixed in
// at rates close to what a feed shows.
function postMarkup(n) {
  const head =
    n % 10 === 3
      ? `<div class="native-text"><span>Acme Shoes</span> <span>Sponsored \u{F078B}</span></div>`
      : n % 25 === 7
        ? '<div class="native-text"><span>AI info</span></div>'
        : `<div class="native-text"><span>Friend ${n}</span> <span>${n % 5}h</span></div>`;
  const body =
    n % 12 === 5
      ? '<div class="vertically-snappable"><video></video><span>Reel by a creator</span>' +
        (n % 24 === 5 ? '<div role="button" aria-label="Sponsored"></div>' : '') +
        '</div>'
      : n % 15 === 2
        ? '<div class="x193iq5w xgmub6v x1ceravr"><span>Stories</span></div>'
        : n % 17 === 4
          ? '<h3>Suggested for you</h3>'
          : '';
  return (
    `<div data-mcomponent="MContainer" data-tracking-duration-id="${n}" class="card">` +
    `<div style="padding: 8px">${head}</div>` +
    `<div dir="auto" class="t"><span>Post text number ${n}, with a few words to read ` +
    'and a link to <a href="/x">something</a>.</span></div>' +
    body +
    '<div class="chip" style="background-color: #3a3b3c;">' +
    '<div role="button" aria-label="Like"><span>Like</span></div>' +
    '<div role="button" aria-label="Comment"><span>Comment</span></div>' +
    '<div role="button" aria-label="Share"><span>Share</span></div></div></div>'
  );
}

async function measure(browser, script) {
  const context = await browser.newContext({ viewport: { width: 450, height: 900 } });
  await context.route('**/*', (route) =>
    route.request().url() === 'https://m.facebook.com/'
      ? route.fulfill({ status: 200, contentType: 'text/html', body: PAGE })
      : route.abort(),
  );
  if (profiling) await context.addInitScript(callbackMeter);
  if (script) await context.addInitScript(script);
  const page = await context.newPage();
  await page.goto('https://m.facebook.com/');
  const times = [];
  const tallies = [];
  for (let batch = 0; batch < BATCHES; batch += 1) {
    const markups = [];
    for (let i = 0; i < POSTS_PER_BATCH; i += 1) markups.push(postMarkup(batch * POSTS_PER_BATCH + i));
    times.push(
      await page.evaluate(async (html) => {
        const template = document.createElement('template');
        template.innerHTML = html.join('');
        const start = performance.now();
        document.getElementById('feed').append(template.content);
        // Mutation observers run at the microtask checkpoint that precedes this await's
        // continuation, so the time covers every observer of the batch.
        await Promise.resolve();
        return performance.now() - start;
      }, markups),
    );
    if (profiling) tallies.push(await page.evaluate(() => window.__benchMeterTake()));
    // Let the page render between batches, as it would between network answers.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
  }
  let idle = null;
  if (idleSeconds > 0) {
    await page.waitForTimeout(1000);
    await page.evaluate(() => window.__benchMeterTake());
    await page.waitForTimeout(idleSeconds * 1000);
    idle = await page.evaluate(() => window.__benchMeterTake());
  }
  await context.close();
  return { times, tallies, idle };
}

// Each callback's time per batch (median, 95th percentile) and its share of the whole.
function printProfile(label, tallies) {
  const keys = [...new Set(tallies.flatMap((tally) => Object.keys(tally)))];
  const totals = keys.map((key) => tallies.reduce((sum, tally) => sum + (tally[key]?.ms || 0), 0));
  const whole = totals.reduce((a, b) => a + b, 0) || 1;
  console.log(`callbacks during the batches, ${label}:`);
  keys
    .map((key, index) => ({ key, total: totals[index] }))
    .sort((a, b) => b.total - a.total)
    .forEach(({ key, total }) => {
      const perBatch = summary(tallies.map((tally) => tally[key]?.ms || 0));
      const count = tallies.reduce((sum, tally) => sum + (tally[key]?.count || 0), 0);
      console.log(
        `  ${key}: ${count} runs, median ${ms(perBatch.median)}, p95 ${ms(perBatch.p95)}, ` +
          `${((100 * total) / whole).toFixed(0)} % of the callbacks' time`,
      );
    });
}

function printIdle(label, idle) {
  const entries = Object.entries(idle);
  console.log(`callbacks in ${idleSeconds} s without any change, ${label}:${entries.length ? '' : ' none'}`);
  for (const [key, { count, ms: time }] of entries) console.log(`  ${key}: ${count} runs, ${ms(time)} in all`);
}

const ms = (value) => `${value.toFixed(2)} ms`;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { median: percentile(sorted, 50), p95: percentile(sorted, 95) };
}

// LUMERA_BENCH_SETTINGS replaces the settings text, to see what one feature costs on its own.
const settingsText = process.env.LUMERA_BENCH_SETTINGS || EVERY_FEATURE;
const composed = execFileSync(composeTool, { input: settingsText, encoding: 'utf8' });
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
});
const withScriptRun = await measure(browser, composed);
const withoutScriptRun = await measure(browser, null);
await browser.close();
const withScript = summary(withScriptRun.times);
const withoutScript = summary(withoutScriptRun.times);
console.log(`settings: ${settingsText}`);
console.log(`composed script: ${Buffer.byteLength(composed, 'utf8')} bytes`);
console.log(`batches: ${BATCHES} of ${POSTS_PER_BATCH} posts, feed grows to ${BATCHES * POSTS_PER_BATCH} posts`);
console.log(`per batch with the script:    median ${ms(withScript.median)}, p95 ${ms(withScript.p95)}`);
console.log(`per batch without any script: median ${ms(withoutScript.median)}, p95 ${ms(withoutScript.p95)}`);
if (profiling) {
  console.log('(callbacks wrapped for profiling: the figures above include the wrappers)');
  printProfile('with the script', withScriptRun.tallies);
}
if (idleSeconds > 0) {
  printIdle('with the script', withScriptRun.idle);
  printIdle('without any script', withoutScriptRun.idle);
}

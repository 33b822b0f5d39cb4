// Compares the program's URL parser, form-encoded handling and link cleaner with Node's URL and
// URLSearchParams, which follow the same URL Standard as the browsers. Tool paths come from the
// environment: LUMERA_URL_PROBE and LUMERA_CLEAN_URL.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';

import { urlCases, formCases, nodeDifferences } from './url_corpus.mjs';
import { cleanCases } from './clean_url_corpus.mjs';

function runTool(envName, requests) {
  const tool = process.env[envName];
  assert.ok(tool, `${envName} must name the tool to run`);
  const input = requests.map((request) => JSON.stringify(request)).join('\n') + '\n';
  const result = spawnSync(tool, [], { input, encoding: 'utf8', maxBuffer: 64 << 20 });
  assert.equal(result.status, 0, `${tool} failed: ${result.stderr}`);
  const lines = result.stdout.split('\n').filter((line) => line !== '');
  assert.equal(lines.length, requests.length, `${tool} must answer every line`);
  return lines.map((line) => JSON.parse(line));
}

const urlParts = ['href', 'protocol', 'username', 'password', 'hostname', 'port', 'pathname',
  'search', 'hash'];

function nodeUrl(input, base) {
  try {
    const url = base === undefined ? new URL(input) : new URL(input, base);
    return Object.fromEntries(urlParts.map((part) => [part, url[part]]));
  } catch {
    return { failure: true };
  }
}

const trackingPrefixes = ['fbclid', '__cft__', '__tn__', 'mibextid'];

// The link cleaner's algorithm written on the platform's own URL objects.
function referenceClean(text) {
  let working = text;
  try {
    const url = new URL(working);
    if (url.pathname === '/l.php') {
      for (const [name, value] of url.searchParams) {
        if (name === 'u') {
          working = value;
          break;
        }
      }
    }
  } catch {
    // Not a URL: the text stays as it is.
  }
  let url;
  try {
    url = new URL(working);
  } catch {
    return working;
  }
  const isTracking = (name) => trackingPrefixes.some((prefix) => name.toLowerCase().startsWith(prefix));
  if (url.protocol === 'mailto:') {
    // A mail link keeps its other query pieces exactly as written.
    const pieces = url.search.slice(1).split('&').filter(
      (piece) => piece !== '' && !isTracking([...new URLSearchParams(piece)][0][0]));
    url.search = pieces.join('&');
    return url.href;
  }
  const kept = [...url.searchParams].filter(([name]) => !isTracking(name));
  url.search = kept.length === 0 ? '' : new URLSearchParams(kept).toString();
  return url.href;
}

const show = (value) => JSON.stringify(value);

test('URL parsing agrees with Node', () => {
  const requests = urlCases.map(([input, base]) => (base === undefined ? { input } : { input, base }));
  const answers = runTool('LUMERA_URL_PROBE', requests);
  const mismatches = [];
  urlCases.forEach(([input, base], index) => {
    const expected = nodeUrl(input, base);
    try {
      assert.deepEqual(answers[index], expected);
    } catch {
      mismatches.push(`${show(input)} base ${show(base)}:\n  ours ${show(answers[index])}\n  node ${show(expected)}`);
    }
  });
  assert.deepEqual(mismatches, []);
});

test('hosts where Node falls behind UTS #46 are parsed as the Standard says', () => {
  const answers = runTool('LUMERA_URL_PROBE', nodeDifferences.map(([input]) => ({ input })));
  nodeDifferences.forEach(([input, expected, why], index) => {
    const ours = answers[index].failure ? null : answers[index].href;
    assert.equal(ours, expected, `${show(input)} (${why})`);
    const node = nodeUrl(input);
    assert.notEqual(node.failure ? null : node.href, expected,
      `${show(input)}: Node now agrees; move it to the cases compared with Node`);
  });
});

test('form-encoded parsing and serialising agree with URLSearchParams', () => {
  const answers = runTool('LUMERA_URL_PROBE', formCases.map((form) => ({ form })));
  const mismatches = [];
  formCases.forEach((form, index) => {
    const params = new URLSearchParams(form);
    const expected = { pairs: [...params], serialized: params.toString() };
    try {
      assert.deepEqual(answers[index], expected);
    } catch {
      mismatches.push(`${show(form)}:\n  ours ${show(answers[index])}\n  node ${show(expected)}`);
    }
  });
  assert.deepEqual(mismatches, []);
});

test('link cleaning agrees with the reference on URL and URLSearchParams', () => {
  const answers = runTool('LUMERA_CLEAN_URL', cleanCases);
  const mismatches = [];
  cleanCases.forEach((text, index) => {
    const expected = referenceClean(text);
    if (answers[index] !== expected) {
      mismatches.push(`${show(text)}:\n  ours ${show(answers[index])}\n  node ${show(expected)}`);
    }
  });
  assert.deepEqual(mismatches, []);
});

test('the reference itself strips tracking and unwraps redirects', () => {
  // Guards the reference against a mistake that both sides could share.
  assert.equal(
    referenceClean('https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.com%2F%3Fa%3D1%26fbclid%3D2&h=x'),
    'https://example.com/?a=1');
  assert.equal(referenceClean('https://example.com/?flag&FBCLID=1'), 'https://example.com/?flag=');
  assert.equal(referenceClean('https://example.com/?fbclid=1#f'), 'https://example.com/#f');
  assert.equal(referenceClean('mailto:a@b.c?subject=A+B%20C&fbclid=1'), 'mailto:a@b.c?subject=A+B%20C');
  assert.equal(referenceClean('mailto:a@b.c?fbclid=1'), 'mailto:a@b.c');
});

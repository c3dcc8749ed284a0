// The share link.  "#z=" and the base64url encoding (RFC 4648, section 5,
// without padding) of the text's UTF-8 bytes compressed with raw deflate
// (RFC 1951); "#src=" and the base64url encoding of the bytes themselves,
// which the page writes where deflate is missing or gains nothing, and
// which the first links used.

import { base64bytes } from "./bytes.js";

// The most bytes a compressed link may unpack to: a few bytes of link can
// stand for gigabytes of text.
export const MAX_LINK_TEXT = 32 << 20;

export function encodeBytes(bytes) {
  let bin = "";
  const step = 0x8000;
  for (let i = 0; i < bytes.length; i += step)
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + step));
  return btoa(bin).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

// The bytes of a base64url string; throws on anything that is not one
// (other characters, padding, a length no encoding gives, bits left over).
export function decodeBytes(s) {
  if (!/^[A-Za-z0-9_-]*$/.test(s)) throw new Error("the link holds characters base64url does not use");
  if (s.length % 4 === 1) throw new Error("the link's text is cut short");
  const b64 = s.replace(/-/g, "+").replace(/_/g, "/");
  const out = base64bytes(b64); // padding is optional
  if (encodeBytes(out) !== s) throw new Error("the link's last characters carry stray bits");
  return out;
}

// Everything a stream gives, as one array; throws once more than `limit`
// bytes have come.
async function drain(readable, limit) {
  const parts = [];
  let n = 0;
  const reader = readable.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    n += value.length;
    if (n > limit) {
      reader.cancel().catch(() => {});
      throw new Error(`the link's text is larger than ${limit >> 20} MB`);
    }
    parts.push(value);
  }
  const out = new Uint8Array(n);
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

function through(bytes, stream) {
  const w = stream.writable.getWriter();
  w.write(bytes).catch(() => {});
  w.close().catch(() => {});
  return stream.readable;
}

export const canCompress = typeof CompressionStream === "function" && typeof DecompressionStream === "function";

export async function deflate(bytes) {
  return drain(through(bytes, new CompressionStream("deflate-raw")), Infinity);
}

export async function inflate(bytes, limit = MAX_LINK_TEXT) {
  try {
    return await drain(through(bytes, new DecompressionStream("deflate-raw")), limit);
  } catch (e) {
    if (e.message && e.message.startsWith("the link")) throw e;
    throw new Error("the compressed text is damaged");
  }
}

// The shorter of the two links for `bytes`.
export async function shareFragment(bytes) {
  const plain = "#src=" + encodeBytes(bytes);
  if (!canCompress) return plain;
  const packed = "#z=" + encodeBytes(await deflate(bytes));
  return packed.length < plain.length ? packed : plain;
}

// Whether a fragment is a share link at all.
export function isShareFragment(hash) {
  return /^#(src|z)=/.test(hash);
}

// The bytes a fragment carries: null when it is no share link, an Error
// when it is a malformed one.
export async function fragmentBytes(hash) {
  const m = /^#(src|z)=(.*)$/s.exec(hash);
  if (!m) return null;
  try {
    const raw = decodeBytes(m[2]);
    if (m[1] === "src") return raw;
    if (!canCompress) return new Error("this browser cannot unpack compressed links");
    return await inflate(raw);
  } catch (e) {
    return e;
  }
}

// The share link: "#src=" and the base64url encoding (RFC 4648, section 5,
// without padding) of the text's UTF-8 bytes.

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
  const bin = atob(b64); // padding is optional to atob
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  if (encodeBytes(out) !== s) throw new Error("the link's last characters carry stray bits");
  return out;
}

export function shareFragment(bytes) {
  return "#src=" + encodeBytes(bytes);
}

// The bytes a fragment carries: null when it is no share link, an Error
// when it is a malformed one.
export function fragmentBytes(hash) {
  const m = /^#src=(.*)$/s.exec(hash);
  if (!m) return null;
  try {
    return decodeBytes(m[1]);
  } catch (e) {
    return e;
  }
}

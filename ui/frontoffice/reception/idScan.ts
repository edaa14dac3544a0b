// Reading an identity scan picked at registration. A phone photo can be several megabytes and is
// kept inside the database document for ever, so large pictures are scaled down to a size that
// stays legible before they are stored.

export const ID_SCAN_TYPES = ['image/jpeg', 'image/png', 'image/webp', 'image/gif'];
export const ID_SCAN_MAX_BYTES = 5 * 1024 * 1024;
/** Longest side kept; 1600 px still reads the small print of an Aadhaar card or passport page. */
export const ID_SCAN_MAX_SIDE = 1600;
const JPEG_QUALITY = 0.8;

export const ID_SCAN_ERRORS = {
  type: 'Unsupported image type — please upload a JPEG, PNG, WebP, or GIF',
  size: 'Image is too large (max 5 MB)',
  read: 'Failed to read the image file',
};

/** Refusal text for a picked file, or null when it may be read. */
export function checkIdScan(file: { type: string; size: number }): string | null {
  if (!ID_SCAN_TYPES.includes(file.type)) return ID_SCAN_ERRORS.type;
  if (file.size > ID_SCAN_MAX_BYTES) return ID_SCAN_ERRORS.size;
  return null;
}

/** Size after scaling so that the longest side is at most `max`. */
export function scaledSize(width: number, height: number, max = ID_SCAN_MAX_SIDE): { width: number; height: number } {
  const longest = Math.max(width, height);
  if (longest <= max) return { width, height };
  const k = max / longest;
  return { width: Math.max(1, Math.round(width * k)), height: Math.max(1, Math.round(height * k)) };
}

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(new Error(ID_SCAN_ERRORS.read));
    r.readAsDataURL(file);
  });
}

function loadImage(src: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(ID_SCAN_ERRORS.read));
    img.src = src;
  });
}

/**
 * The scan as a data URL: unchanged when already small (GIFs always, to keep their frames),
 * otherwise redrawn at most ID_SCAN_MAX_SIDE on the longest side as JPEG.
 */
export async function readIdScan(file: File): Promise<string> {
  const original = await readAsDataUrl(file);
  if (file.type === 'image/gif') return original;
  let img: HTMLImageElement;
  try {
    img = await loadImage(original);
  } catch {
    return original;
  }
  const { width, height } = scaledSize(img.naturalWidth, img.naturalHeight);
  if (width === img.naturalWidth && height === img.naturalHeight) return original;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) return original;
  ctx.fillStyle = '#fff'; // transparent PNG areas would turn black in JPEG
  ctx.fillRect(0, 0, width, height);
  ctx.drawImage(img, 0, 0, width, height);
  const scaled = canvas.toDataURL('image/jpeg', JPEG_QUALITY);
  return scaled.length < original.length ? scaled : original;
}

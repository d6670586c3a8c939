// The version of each source file as the backend last read it: a text naming
// the file's identity (device, inode, size, modification time) that
// GetPageInfo gives with every page. It goes into the file's picture
// addresses, so that a file saved again under the same path (the combiner
// overwriting its merged file) gets new addresses: the browser never shows
// an image of the earlier contents kept under the old address.

const versions = new Map<string, string>();

/** The file's version, "" while unknown. */
export function fileVersion(path: string): string {
  return versions.get(path) ?? "";
}

/**
 * Notes the version the backend gave for a file; true when it replaces a
 * different one, that is when the file changed since it was last read (its
 * kept pictures show the old contents).
 */
export function noteFileVersion(path: string, version: string): boolean {
  if (!version) return false;
  const before = versions.get(path);
  versions.set(path, version);
  return before !== undefined && before !== version;
}

export function forgetFileVersion(path: string): void {
  versions.delete(path);
}

export function forgetFileVersions(): void {
  versions.clear();
}

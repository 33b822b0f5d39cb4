// Blob downloads: the site makes the files it offers (a saved photo, a generated video) as blobs
// inside the page and hands them out as object URLs, which the program's single window cannot
// download. Every blob that gets an object URL is therefore read as a data URL and sent to the
// program, which saves it. The object URL itself is returned at once, unchanged; the reading
// finishes later, and nothing waits for the program's answer.
(function setUpBlobDownloads() {
  if (window._downloadBridgeInitialized === true) return;
  window._downloadBridgeInitialized = true;
  const createObjectURL = URL.createObjectURL;

  const send = (blob) => {
    const reader = new FileReader();
    reader.onloadend = () => {
      const shell = window.__LUMERA_SHELL__;
      if (!reader.result || !shell) return;
      shell.invoke('download_base64', { base64Data: reader.result, mimeType: blob.type }).catch(() => {});
    };
    reader.readAsDataURL(blob);
  };

  URL.createObjectURL = function (object) {
    // A media source and anything else that is no blob only gets its URL.
    if (object instanceof Blob) send(object);
    return createObjectURL.call(URL, object);
  };
})();

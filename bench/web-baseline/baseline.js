// The floor for the web edition's figures (bench/web.mjs): a bare page that fills a
// 515 × 515 canvas from JavaScript, a pixel at a time, for a level.
const canvas = document.getElementById("figure");
const context = canvas.getContext("2d", { alpha: false });
const image = new ImageData(515, 515);

window.fill = (level) => {
  const data = image.data;
  for (let y = 0, i = 0; y < 515; ++y) {
    for (let x = 0; x < 515; ++x, i += 4) {
      data[i] = x & 255;
      data[i + 1] = y & 255;
      data[i + 2] = level;
      data[i + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
};

window.fill(140);
// On screen once the next frame has been laid out and painted: a task queued from its
// animation callback runs then, as the page marks its own first palette.
const afterFrame = new MessageChannel();
afterFrame.port1.onmessage = () => performance.mark("tintavo-first-palette");
requestAnimationFrame(() => afterFrame.port2.postMessage(null));

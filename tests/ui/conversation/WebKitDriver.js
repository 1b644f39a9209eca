// What the web view's tests ask of the page after the contract script ran; each answers through
// window.external.Results with a JSON text.
function answer(value) {
  window.external.Results(JSON.stringify(value));
}

function report() {
  answer({results: results, calls: externalCalls, base: document.baseURI});
}

function unreadDotTop() {
  answer(getComputedStyle(byId(ids.text), '::before').top);
}

// The natural width of each picture at `sources` (-1 for one that does not load), once all have answered.
function pictureWidths(sources) {
  var widths = [];
  var left = sources.length;
  sources.forEach(function (source, at) {
    var picture = new Image();
    picture.onload = function () { widths[at] = picture.naturalWidth; if (--left === 0) answer(widths); };
    picture.onerror = function () { widths[at] = -1; if (--left === 0) answer(widths); };
    picture.src = source;
  });
}

function playWithoutArgument() {
  try {
    window.external.StartPlayback();
    answer('returned');
  } catch (e) {
    answer(e instanceof TypeError ? 'threw' : 'other');
  }
}

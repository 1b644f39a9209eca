// Drives the chat page's functions one case at a time and publishes what each did: the state of its elements and
// the window.external calls it made (without their time). `ids` names the page's messages; `publish` writes
// `results` and `externalCalls` into the element "results" as JSON.
var results = {};

function publish() {
  var text = JSON.stringify({results: results, calls: externalCalls}).replace(/</g, '\\u003c');
  document.getElementById('results').textContent = text;
}

function byId(id) {
  return document.getElementById(id);
}

function callsDuring(action) {
  var before = externalCalls.length;
  var outcome;
  try {
    action();
    outcome = 'ok';
  } catch (e) {
    outcome = 'threw';
  }
  return {outcome: outcome, calls: externalCalls.slice(before).map(function (call) {
    return call.slice(0, call.length - 1);
  })};
}

function runCase(name, action) {
  try {
    results[name] = action();
  } catch (e) {
    results[name] = 'threw: ' + e;
  }
  publish();
}

runCase('notifyReadStateChanged', function () {
  var seen = [];
  notifyReadStateChanged(ids.text, '1');
  seen.push(byId(ids.text).className);
  notifyReadStateChanged(ids.text, '0');
  seen.push(byId(ids.text).className);
  notifyReadStateChanged('missing', '1');
  return seen;
});

runCase('setMsgReceipt', function () {
  setMsgReceipt(ids.text, 'ts_out_pending_icon');
  setMsgReceipt('missing', 'ts_out_icon');
  return byId(ids.text + '_arr').className;
});

runCase('updatePlaybackStatus', function () {
  var seen = [];
  updatePlaybackStatus(ids.voice, 'true');
  seen.push(byId(ids.voice + '_pb').className);
  updatePlaybackStatus(ids.voice, 'false');
  seen.push(byId(ids.voice + '_pb').className);
  updatePlaybackStatus('missing', 'true');
  return seen;
});

runCase('appendNewMsg', function () {
  appendNewMsg('appended', '<div class="message" id="appended">new</div>');
  var last = document.body.lastElementChild;
  return [last.id, last.textContent];
});

runCase('recreateExistingMessage', function () {
  var previous = byId(ids.second).previousElementSibling.id;
  recreateExistingMessage(ids.second, '<div class="message" id="' + ids.second + '">again</div>');
  var again = byId(ids.second);
  recreateExistingMessage('absent', '<div class="message" id="absent">late</div>');
  return [again.previousElementSibling.id == previous, again.textContent, document.body.lastElementChild.id,
          document.querySelectorAll('[id="' + ids.second + '"]').length];
});

runCase('insertOlderMsgs', function () {
  insertOlderMsgs('<div class="message" id="older1">o</div>', 'false');
  var first = [byId('get_some').nextElementSibling.id, byId('get_some').style.display];
  insertOlderMsgs('<div class="message" id="older2">o</div>', 'true');
  return first.concat([byId('get_some').nextElementSibling.id, byId('get_some').style.display]);
});

runCase('activateMap', function () {
  var view = byId(ids.image + '_view');
  var next = view.parentNode.nextSibling;
  activateMap(ids.image);
  var seen = [view.style.display, view.parentNode.nextSibling === next];
  activateMap('missing');
  return seen;
});

runCase('activateImage', function () {
  var seen = [];
  var first = callsDuring(function () { activateImage(ids.image + '_view'); });
  seen.push(byId(ids.image + '_view').className);
  var second = callsDuring(function () { activateImage(ids.image + '_view'); });
  seen.push(byId(ids.image + '_view').className);
  var missing = callsDuring(function () { activateImage('missing_view'); });
  return [seen, first.calls, second.calls, missing.calls];
});

runCase('playButton', function () {
  return callsDuring(function () { byId(ids.voice + '_pb').click(); }).calls;
});

runCase('openMap', function () {
  return callsDuring(function () { byId(ids.location).querySelector('.content a').click(); }).calls;
});

runCase('requestInteractiveMap', function () {
  return callsDuring(function () { requestInteractiveMap(ids.location); }).calls;
});

runCase('openEmbeddedLink', function () {
  return callsDuring(function () { byId(ids.link).querySelector('p a').click(); }).calls;
});

runCase('scrollDownTo', function () {
  scrollDownTo('missing');
  var bottom = window.scrollY;
  scrollDownTo(ids.text);
  return [bottom > 0, window.scrollY < bottom];
});

runCase('literalTexts', function () {
  var hostile = byId(ids.hostile);
  return [hostile.querySelector('.author span').textContent, hostile.querySelector('.content p').textContent,
          byId(ids.hostilePlace).querySelector('.content p').textContent,
          byId(ids.hostileEvent).querySelector('.content p').textContent];
});

runCase('removeElementById', function () {
  var outcome = callsDuring(function () { removeElementById('missing'); }).outcome;
  removeElementById('get_some');
  insertOlderMsgs('<div class="message" id="older3">o</div>', 'true');
  return [outcome, byId('get_some'), byId('older3')];
});

runCase('unreadDot', function () {
  return getComputedStyle(byId(ids.text), '::before').top;
});

// The narrow layout, in a frame 400 pixels wide holding the page's head.
(function () {
  var frame = document.createElement('iframe');
  frame.style.width = '400px';
  frame.style.height = '300px';
  frame.onload = function () {
    runCase('narrowUnreadDot', function () {
      return getComputedStyle(frame.contentDocument.getElementById('narrow'), '::before').top;
    });
  };
  frame.srcdoc = '<!DOCTYPE html><html>' + document.head.outerHTML +
                 '<body><div class="message unread" id="narrow"></div></body></html>';
  document.body.appendChild(frame);
})();

// The program's side of the chat page in the web view: every call of window.external goes on to the program, and is
// also recorded here with the page's time, as the contract script reads them. A call the external object refuses
// (another number of arguments) throws before it posts, so it is not recorded either.
var externalCalls = [];
(function () {
  var channel = window.webkit.messageHandlers.talvik;
  var post = channel.postMessage.bind(channel);
  channel.postMessage = function (text) {
    var message = JSON.parse(text);
    if (message.method !== 'Results') {
      externalCalls.push([message.method].concat(message.arguments, [Math.floor(performance.now())]));
    }
    post(text);
  };
})();

// The program's side of the chat page for a browser that has none: every call of window.external is recorded with
// its arguments and the page's virtual time, and the results are published again.
var externalCalls = [];
(function () {
  function recorder(name) {
    return function () {
      var call = [name].concat(Array.prototype.slice.call(arguments));
      call.push(Math.floor(performance.now()));
      externalCalls.push(call);
      publish();
      return 0;
    };
  }
  window.external = {};
  ['StartPlayback', 'RequestInteractive', 'StopPlayback', 'LoadNextPage', 'OpenEmbeddedLink', 'HeartBeat'].forEach(
      function (name) {
        window.external[name] = recorder(name);
      });
})();

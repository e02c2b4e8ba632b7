// Asks the native helper to verify the installed release and shows the answer.
(function () {
  var status = document.getElementById('status');
  if (typeof require !== 'function') {
    status.textContent = 'Không có Node.js trong CEP.';
    return;
  }
  var path = require('path');
  var fs = require('fs');
  var spawn = require('child_process').spawn;
  var root = path.dirname(decodeURIComponent(window.location.pathname));
  var helper = path.join(root, 'native', 'velmora-helper');
  var envelope = fs.readFileSync(path.join(root, '..', 'VelmoraPanel.release.json'), 'utf8');
  var child = spawn(helper, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  var answer = '';
  child.stdout.on('data', function (chunk) { answer += chunk; });
  child.on('close', function () {
    var reply = JSON.parse(answer);
    status.textContent = reply.ok ? 'Velmora Panel ' + reply.payload.version + ' nguyên vẹn.'
                                  : 'Lỗi: ' + reply.error;
  });
  child.stdin.end(JSON.stringify({ command: 'verifyRelease', envelope_json: envelope }));
})();

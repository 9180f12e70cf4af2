// The page around the game (emcc --pre-js): the query's items become the game's
// arguments, the log goes to the console, the exit status to the title, the settings
// folder is kept in the browser's storage, and the page's input is queued for the
// game's SDL calls (src/platform/web/sdlinput.cpp), which take it while the game runs.

// bopfray.html?--timedemo&demos/frag.bfd: one argument per item.
Module['arguments'] = location.search.length > 1
    ? location.search.substring(1).split('&').filter(function(item) { return item.length; })
          .map(function(item) { return decodeURIComponent(item.replace(/\+/g, ' ')); })
    : [];
Module['print'] = function(text) { console.log(text); };
Module['printErr'] = function(text) { console.error(text); };

// The settings of --remember live in the browser's storage (IndexedDB): read before the
// game starts, written back when it ends and when the page is hidden.
var BOPFRAY_CONFIG = '/home/web_user/.config';
function bopfraySaveSettings(then) {
    if (!Module.bopfrayStorage) { if (then) then(); return; }
    FS.syncfs(false, function(error) {
        if (error) console.error('bopfray: the settings could not be kept: ' + error);
        if (then) then();
    });
}
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
    try {
        FS.mkdirTree(BOPFRAY_CONFIG);
        FS.mount(IDBFS, {}, BOPFRAY_CONFIG);
    } catch (error) {
        console.error('bopfray: no browser storage for the settings: ' + error);
        return;
    }
    Module.bopfrayStorage = true;
    addRunDependency('bopfray-settings');
    FS.syncfs(true, function(error) {
        if (error) console.error('bopfray: the kept settings could not be read: ' + error);
        removeRunDependency('bopfray-settings');
    });
});
// The title tells a watching test (or player) how the game ended, once the settings
// are kept.
Module['onExit'] = function(status) {
    bopfraySaveSettings(function() { document.title = 'exit ' + status; });
};
Module['onAbort'] = function(what) { document.title = 'exit abort'; };

// ---- input ----

Module.bopfrayEvents = [];   // [kind, a, b, c, d] each; taken by webevents_next
Module.bopfrayMouse = {x : 0, y : 0, buttons : 0};
var bopfrayCodes = {};       // KeyboardEvent.code to SDL's key number
var bopfrayNames = {};       // a key's typed character (KeyboardEvent.key) to SDL's number
var bopfrayHeld = {};        // code to the number its key went down as
Module.bopfrayAddKey = function(code, name, sym) {
    if (code) bopfrayCodes[code] = sym;
    if (name.length == 1) bopfrayNames[name] = sym;
};

// A printable key follows the keyboard's layout, as natively; the rest go by place.
function bopfraySym(event) {
    var key = event.key;
    if (key && key.length == 1) {
        var lower = key.toLowerCase();
        if (/[a-z0-9]/.test(lower) && bopfrayNames[lower] !== undefined && event.code.indexOf('Numpad') != 0)
            return bopfrayNames[lower];
    }
    var sym = bopfrayCodes[event.code];
    return sym === undefined ? 0 : sym;
}

function bopfrayUnicode(event) {
    if (event.key && event.key.length == 1) return event.key.charCodeAt(0);
    return {Enter : 13, Backspace : 8, Escape : 27, Tab : 9, Delete : 127}[event.key] || 0;
}

function bopfrayMods(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
}

// Browsers play sound only after the player has touched the page.
function bopfrayWakeSound() {
    var audio = Module.bopfrayAudio;
    if (audio && audio.state == 'suspended') audio.resume();
}

window.addEventListener('keydown', function(event) {
    bopfrayWakeSound();
    // The browser keeps its own shortcuts: reload, its tools, a held control key.
    if (event.ctrlKey || event.metaKey || event.key == 'F5' || event.key == 'F11' ||
        event.key == 'F12')
        return;
    event.preventDefault();
    if (event.repeat) return; // SDL 1.2 sends one key-down per press
    var sym = bopfraySym(event);
    bopfrayHeld[event.code] = sym;
    Module.bopfrayEvents.push([1, sym, bopfrayUnicode(event), bopfrayMods(event), 0]);
});
window.addEventListener('keyup', function(event) {
    var sym = bopfrayHeld[event.code];
    if (sym === undefined) sym = bopfraySym(event);
    delete bopfrayHeld[event.code];
    event.preventDefault();
    Module.bopfrayEvents.push([2, sym, 0, bopfrayMods(event), 0]);
});

// SDL's buttons: 1 left, 2 middle, 3 right; the state's bits are 1 << (button - 1).
function bopfrayButton(event) { return [1, 2, 3][event.button] || 0; }
function bopfrayPlace(event) {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    if (!box.width || !box.height) return;
    Module.bopfrayMouse.x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
    Module.bopfrayMouse.y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
}
window.addEventListener('mousemove', bopfrayPlace);
window.addEventListener('mousedown', function(event) {
    bopfrayWakeSound();
    bopfrayPlace(event);
    var button = bopfrayButton(event);
    if (!button) return;
    Module.bopfrayMouse.buttons |= 1 << (button - 1);
    Module.bopfrayEvents.push([3, button, 0, 0, 0]);
});
window.addEventListener('mouseup', function(event) {
    var button = bopfrayButton(event);
    if (!button) return;
    Module.bopfrayMouse.buttons &= ~(1 << (button - 1));
    Module.bopfrayEvents.push([4, button, 0, 0, 0]);
});
window.addEventListener('contextmenu', function(event) { event.preventDefault(); });

// A hidden tab is a minimised window; a page without the focus, a window without it.
// (SDL_APPINPUTFOCUS 2, SDL_APPACTIVE 4.)
document.addEventListener('visibilitychange', function() {
    Module.bopfrayEvents.push([5, document.hidden ? 0 : 1, 4 | 2, 0, 0]);
    if (document.hidden) bopfraySaveSettings(null);
});
window.addEventListener('blur', function() { Module.bopfrayEvents.push([5, 0, 2, 0, 0]); });
window.addEventListener('focus', function() { Module.bopfrayEvents.push([5, 1, 2, 0, 0]); });

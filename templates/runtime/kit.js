/*
 * The shop runtime's toolkit: reading widget configurations, the few DOM
 * helpers the widgets share, and timed animation with the platform's easings.
 * widgets.js follows it in the same answer. Plain script, no build step,
 * ASCII only (the pages declare their own character set).
 */
(function (window) {
    'use strict';
    if (window.LanqiShop) {
        return;
    }

    /* ---- Configurations ------------------------------------------------
     * Configurations are object literals written by hand: single quotes,
     * line breaks and tabs inside, bare words, and now and then a missing
     * comma. Each key is read with its value, whatever stands between. */
    function readConfig(text) {
        var s = String(text || ''), i = 0;

        function skip() {
            while (i < s.length && /[\s,;]/.test(s.charAt(i))) {
                i++;
            }
        }
        function quoted() {
            var q = s.charAt(i++), out = '';
            while (i < s.length && s.charAt(i) !== q) {
                if (s.charAt(i) === '\\' && i + 1 < s.length) {
                    i++;
                }
                out += s.charAt(i++);
            }
            i++;
            return out;
        }
        function word() {
            var start = i;
            while (i < s.length && !/[\s,;:{}\[\]'"]/.test(s.charAt(i))) {
                i++;
            }
            var w = s.slice(start, i);
            if (w === '') {
                i++; // a stray character
                return undefined;
            }
            if (w === 'true') {
                return true;
            }
            if (w === 'false') {
                return false;
            }
            if (w === 'null' || w === 'undefined') {
                return null;
            }
            if (/^[-+]?(\d+\.?\d*|\.\d+)(e[-+]?\d+)?$/i.test(w)) {
                return Number(w);
            }
            return w;
        }
        function value() {
            skip();
            var c = s.charAt(i);
            if (c === '{') {
                return object();
            }
            if (c === '[') {
                return array();
            }
            if (c === '}' || c === ']' || c === '') {
                return undefined;
            }
            return (c === '"' || c === "'") ? quoted() : word();
        }
        function object() {
            var o = {};
            i++;
            for (;;) {
                skip();
                if (i >= s.length) {
                    return o;
                }
                if (s.charAt(i) === '}') {
                    i++;
                    return o;
                }
                var c = s.charAt(i);
                var key = (c === '"' || c === "'") ? quoted() : word();
                skip();
                if (s.charAt(i) === ':') {
                    i++;
                    var v = value();
                    if (key !== undefined && v !== undefined) {
                        o[key] = v;
                    }
                }
            }
        }
        function array() {
            var a = [];
            i++;
            for (;;) {
                skip();
                if (i >= s.length) {
                    return a;
                }
                if (s.charAt(i) === ']') {
                    i++;
                    return a;
                }
                var before = i, v = value();
                if (i === before) {
                    i++;
                } else if (v !== undefined) {
                    a.push(v);
                }
            }
        }

        skip();
        return s.charAt(i) === '{' ? object() : {};
    }

    function mix(target) {
        for (var a = 1; a < arguments.length; a++) {
            var source = arguments[a];
            for (var k in source) {
                if (Object.prototype.hasOwnProperty.call(source, k)) {
                    target[k] = source[k];
                }
            }
        }
        return target;
    }

    function num(v, fallback) {
        var n = parseFloat(v);
        return isNaN(n) ? fallback : n;
    }

    function firstByClass(root, cls) {
        return cls ? root.getElementsByClassName(String(cls))[0] || null : null;
    }

    function elementChildren(el) {
        return el ? Array.prototype.slice.call(el.children) : [];
    }

    // Class names come from configurations and may hold several words.
    function classes(cls) {
        return String(cls || '').split(/\s+/).filter(function (c) { return c; });
    }

    function addClass(el, cls) {
        if (el) {
            classes(cls).forEach(function (c) { el.classList.add(c); });
        }
    }

    function removeClass(el, cls) {
        if (el) {
            classes(cls).forEach(function (c) { el.classList.remove(c); });
        }
    }

    function css(el, prop) {
        return window.getComputedStyle(el)[prop];
    }

    function outerSize(el) {
        var style = window.getComputedStyle(el);
        return [el.offsetWidth + num(style.marginLeft, 0) + num(style.marginRight, 0),
                el.offsetHeight + num(style.marginTop, 0) + num(style.marginBottom, 0)];
    }

    /* ---- Animation ------------------------------------------------------
     * Timers rather than animation frames: a page that is not on screen
     * (the renderer's) gets no frames, and its widgets must still arrive. */
    var S = 1.70158;
    function bounceOut(t) {
        var k = 7.5625;
        if (t < 1 / 2.75) {
            return k * t * t;
        }
        if (t < 2 / 2.75) {
            return k * (t -= 1.5 / 2.75) * t + 0.75;
        }
        if (t < 2.5 / 2.75) {
            return k * (t -= 2.25 / 2.75) * t + 0.9375;
        }
        return k * (t -= 2.625 / 2.75) * t + 0.984375;
    }
    function elasticOut(t) {
        return (t === 0 || t === 1) ? t : Math.pow(2, -10 * t) * Math.sin((t - 0.075) * (2 * Math.PI) / 0.3) + 1;
    }
    var Easing = {
        easeNone: function (t) { return t; },
        easeIn: function (t) { return t * t; },
        easeOut: function (t) { return (2 - t) * t; },
        easeBoth: function (t) { return (t *= 2) < 1 ? 0.5 * t * t : 0.5 * (1 - (--t) * (t - 2)); },
        easeInStrong: function (t) { return t * t * t * t; },
        easeOutStrong: function (t) { return 1 - (--t) * t * t * t; },
        easeBothStrong: function (t) {
            return (t *= 2) < 1 ? 0.5 * t * t * t * t : 0.5 * (2 - (t -= 2) * t * t * t);
        },
        elasticIn: function (t) { return 1 - elasticOut(1 - t); },
        elasticOut: elasticOut,
        elasticBoth: function (t) { return t < 0.5 ? (1 - elasticOut(1 - 2 * t)) / 2 : (1 + elasticOut(2 * t - 1)) / 2; },
        backIn: function (t) { return t * t * ((S + 1) * t - S); },
        backOut: function (t) { return (t -= 1) * t * ((S + 1) * t + S) + 1; },
        backBoth: function (t) {
            var s = S * 1.525;
            return (t *= 2) < 1 ? 0.5 * (t * t * ((s + 1) * t - s)) : 0.5 * ((t -= 2) * t * ((s + 1) * t + s) + 2);
        },
        bounceIn: function (t) { return 1 - bounceOut(1 - t); },
        bounceOut: bounceOut,
        bounceBoth: function (t) { return t < 0.5 ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2; }
    };

    // Moves numeric style properties (pixels, or opacity) to their targets.
    function animate(el, targets, seconds, easing, done) {
        var ease = Easing[easing] || Easing.easeNone;
        var duration = Math.max(0, num(seconds, 0.5)) * 1000;
        var unit = {}, from = {};
        for (var p in targets) {
            unit[p] = p === 'opacity' ? '' : 'px';
            from[p] = num(el.style[p], num(css(el, p), p === 'opacity' ? 1 : 0));
        }
        var start = Date.now(), timer = null, over = false;
        function set(t) {
            for (var q in targets) {
                el.style[q] = (from[q] + (targets[q] - from[q]) * t) + unit[q];
            }
        }
        function finish() {
            if (over) {
                return;
            }
            over = true;
            clearTimeout(timer);
            set(1);
            if (done) {
                done();
            }
        }
        function tick() {
            var t = duration ? (Date.now() - start) / duration : 1;
            if (t >= 1) {
                finish();
                return;
            }
            set(ease(t));
            timer = setTimeout(tick, 16);
        }
        tick();
        return {
            // Leaves the element where it is; the completion does not run.
            stop: function () {
                over = true;
                clearTimeout(timer);
            },
            finish: finish
        };
    }

    window.LanqiShop = {
        widgets: [],
        readConfig: readConfig,
        mix: mix,
        num: num,
        firstByClass: firstByClass,
        elementChildren: elementChildren,
        addClass: addClass,
        removeClass: removeClass,
        css: css,
        outerSize: outerSize,
        animate: animate
    };
}(window));

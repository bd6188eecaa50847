/*
 * The shop's widget runtime, as the preview pages load it in place of the
 * platform's seed script (after kit.js, in the same answer). It brings
 * decoration code to life the way a shop page does: every element with the
 * class "J_TWidget" becomes the widget its data-widget-type names (Slide,
 * Carousel, Tabs, Popup), configured by its data-widget-config, and pictures
 * written as data-ks-lazyload get their addresses. Defaults and behaviour
 * follow the platform's widgets: triggers switch on hover after 0.1 s,
 * autoplay moves every 5 s and pauses while the mouse is over the widget,
 * circular scrolling wraps round seamlessly.
 *
 * Plain script, no build step, ASCII only.
 */
(function (window, document) {
    'use strict';
    var shop = window.LanqiShop;
    if (!shop || shop.started) {
        return;
    }
    shop.started = true;
    var readConfig = shop.readConfig, mix = shop.mix, num = shop.num, firstByClass = shop.firstByClass,
        elementChildren = shop.elementChildren, addClass = shop.addClass, removeClass = shop.removeClass,
        css = shop.css, outerSize = shop.outerSize, animate = shop.animate;

    /* ---- Switchable widgets: Tabs, Slide, Carousel ---------------------- */
    var BASE = {
        markupType: 0,
        navCls: 'ks-switchable-nav',
        contentCls: 'ks-switchable-content',
        triggerCls: 'ks-switchable-trigger',
        panelCls: 'ks-switchable-panel',
        hasTriggers: true,
        triggerType: 'mouse',
        delay: 0.1,
        activeIndex: -1,
        activeTriggerCls: 'ks-active',
        steps: 1,
        viewSize: [],
        effect: 'none',
        duration: 0.5,
        easing: 'easeNone',
        autoplay: false,
        interval: 5,
        pauseOnHover: true,
        circular: false
    };
    var TYPES = {
        Tabs: {},
        Slide: { autoplay: true, circular: true },
        Carousel: {
            circular: true,
            prevBtnCls: 'ks-switchable-prev-btn',
            nextBtnCls: 'ks-switchable-next-btn',
            disableBtnCls: 'ks-switchable-disable-btn'
        }
    };

    function Switchable(container, config, type) {
        var self = this;
        var cfg = self.config = mix({}, BASE, TYPES[type], config);
        var steps = Math.max(1, Math.floor(num(cfg.steps, 1)));
        var nav = null, content = null, triggers = [], panels = [];

        if (num(cfg.markupType, 0) === 1) {
            triggers = Array.prototype.slice.call(container.getElementsByClassName(cfg.triggerCls));
            panels = Array.prototype.slice.call(container.getElementsByClassName(cfg.panelCls));
            content = panels.length ? panels[0].parentNode : null;
        } else {
            nav = firstByClass(container, cfg.navCls);
            triggers = elementChildren(nav);
            content = firstByClass(container, cfg.contentCls);
            panels = elementChildren(content);
        }
        var length = Math.ceil(panels.length / steps);
        self.container = container;
        self.length = length;
        self.activeIndex = -1;
        if (length < 2) {
            return; // nothing to switch: the markup stays as written
        }

        // Like the platform, numbered triggers are made when the markup has none.
        if (cfg.hasTriggers && triggers.length === 0) {
            var list = nav || document.createElement('ul');
            list.className = cfg.navCls;
            for (var t = 0; t < length; t++) {
                var li = document.createElement('li');
                li.textContent = String(t + 1);
                list.appendChild(li);
            }
            if (!nav) {
                container.appendChild(list);
            }
            nav = list;
            triggers = elementChildren(list);
        }
        self.triggers = triggers;
        self.panels = panels;
        self.content = content;

        var effect = cfg.effect;
        var isScroll = effect === 'scrollx' || effect === 'scrolly';
        var prop = effect === 'scrolly' ? 'top' : 'left';
        var view = [0, 0];
        var anim = null, pendingReset = null;

        function group(index) {
            return panels.slice(index * steps, (index + 1) * steps);
        }

        if (effect !== 'none') {
            panels.forEach(function (p) { p.style.display = 'block'; });
        }
        if (isScroll) {
            content.style.position = 'absolute';
            if (css(content.parentNode, 'position') === 'static') {
                content.parentNode.style.position = 'relative';
            }
            if (effect === 'scrollx') {
                panels.forEach(function (p) { p.style.cssFloat = 'left'; });
                content.style.width = '999999px';
            }
        }
        // The size of one step. Measured when first needed: measuring lays
        // the page out, and a page at its first panel has no need of it yet.
        function viewSize() {
            if (!view[0] && !view[1]) {
                var given = Array.isArray(cfg.viewSize) ? cfg.viewSize : [];
                var first = outerSize(panels[0]);
                view = [num(given[0], 0) || first[0] * steps, num(given[1], 0) || first[1] * steps];
            }
            return view;
        }

        function show(index, from, direction) {
            if (effect === 'fade') {
                var toEl = group(index)[0], fromEl = from >= 0 ? group(from)[0] : null;
                if (anim) {
                    anim.stop();
                    anim.fromEl.style.zIndex = 1;
                    anim.fromEl.style.opacity = 0;
                    anim.toEl.style.zIndex = 9;
                    anim = null;
                }
                toEl.style.opacity = 1;
                if (!fromEl) {
                    panels.forEach(function (p) {
                        var on = p === toEl;
                        p.style.position = 'absolute';
                        p.style.opacity = on ? 1 : 0;
                        p.style.zIndex = on ? 9 : 1;
                    });
                    return;
                }
                anim = animate(fromEl, { opacity: 0 }, cfg.duration, cfg.easing, function () {
                    anim = null;
                    toEl.style.zIndex = 9;
                    fromEl.style.zIndex = 1;
                });
                anim.toEl = toEl;
                anim.fromEl = fromEl;
                return;
            }
            if (isScroll) {
                var size = index || from >= 0 ? viewSize()[prop === 'left' ? 0 : 1] : 0;
                var target = -size * index;
                if (anim) {
                    anim.stop();
                    anim = null;
                }
                if (pendingReset) {
                    pendingReset();
                }
                if (from < 0) {
                    content.style[prop] = target + 'px';
                    return;
                }
                // Wrapping round: the panels to show are moved next to the
                // edge the content scrolls towards, and put back afterwards.
                var backward = direction === 'backward';
                if (cfg.circular && ((backward && from === 0 && index === length - 1)
                                     || (!backward && from === length - 1 && index === 0))) {
                    var moved = group(index);
                    moved.forEach(function (p) {
                        p.style.position = 'relative';
                        p.style[prop] = (index ? -1 : 1) * size * length + 'px';
                    });
                    target = index ? size : -size * length;
                    pendingReset = function () {
                        pendingReset = null;
                        moved.forEach(function (p) {
                            p.style.position = '';
                            p.style[prop] = '';
                        });
                        content.style[prop] = (index ? -size * (length - 1) : 0) + 'px';
                    };
                }
                var targets = {};
                targets[prop] = target;
                anim = animate(content, targets, cfg.duration, cfg.easing, function () {
                    anim = null;
                    if (pendingReset) {
                        pendingReset();
                    }
                });
                return;
            }
            panels.forEach(function (p, i) {
                p.style.display = Math.floor(i / steps) === index ? 'block' : 'none';
            });
        }

        self.switchTo = function (index, direction) {
            index = Math.floor(num(index, 0));
            if (index < 0 || index >= length || index === self.activeIndex) {
                return;
            }
            var from = self.activeIndex;
            self.activeIndex = index;
            triggers.forEach(function (tr, i) {
                if (i === index) {
                    addClass(tr, cfg.activeTriggerCls);
                } else {
                    removeClass(tr, cfg.activeTriggerCls);
                }
            });
            show(index, from, direction || (index > from ? 'forward' : 'backward'));
            if (!cfg.circular && self.updateButtons) {
                self.updateButtons();
            }
        };
        self.prev = function () {
            self.switchTo(self.activeIndex > 0 ? self.activeIndex - 1 : length - 1, 'backward');
        };
        self.next = function () {
            self.switchTo(self.activeIndex < length - 1 ? self.activeIndex + 1 : 0, 'forward');
        };

        var pending = null;
        function cancelPending() {
            clearTimeout(pending);
            pending = null;
        }
        triggers.forEach(function (tr, i) {
            tr.addEventListener('click', function () {
                cancelPending();
                self.switchTo(i);
            });
            if (cfg.triggerType === 'mouse') {
                tr.addEventListener('mouseenter', function () {
                    if (i === self.activeIndex) {
                        return;
                    }
                    cancelPending();
                    pending = setTimeout(function () { self.switchTo(i); }, num(cfg.delay, 0.1) * 1000);
                });
                tr.addEventListener('mouseleave', cancelPending);
            }
        });

        if (type === 'Carousel') {
            var buttons = { prev: firstByClass(container, cfg.prevBtnCls), next: firstByClass(container, cfg.nextBtnCls) };
            Object.keys(buttons).forEach(function (d) {
                if (!buttons[d]) {
                    return;
                }
                buttons[d].addEventListener('mousedown', function (ev) {
                    ev.preventDefault();
                    var edge = d === 'prev' ? 0 : length - 1;
                    if (self.activeIndex !== edge || cfg.circular) {
                        self[d]();
                    }
                });
            });
            self.updateButtons = function () {
                removeClass(buttons.prev, cfg.disableBtnCls);
                removeClass(buttons.next, cfg.disableBtnCls);
                if (self.activeIndex === 0) {
                    addClass(buttons.prev, cfg.disableBtnCls);
                }
                if (self.activeIndex === length - 1) {
                    addClass(buttons.next, cfg.disableBtnCls);
                }
            };
        }

        var start = num(cfg.activeIndex, -1) > -1 ? num(cfg.activeIndex, 0)
                  : (cfg.switchTo !== undefined ? num(cfg.switchTo, 0) : 0);
        self.switchTo(Math.min(Math.max(0, start), length - 1));

        if (cfg.autoplay) {
            var timer = null;
            self.paused = false;
            self.start = function () {
                clearInterval(timer);
                self.paused = false;
                timer = setInterval(function () {
                    if (!self.paused) {
                        self.next();
                    }
                }, Math.max(0.1, num(cfg.interval, 5)) * 1000);
            };
            self.stop = function () {
                clearInterval(timer);
                timer = null;
                self.paused = true;
            };
            self.start();
            if (cfg.pauseOnHover) {
                container.addEventListener('mouseenter', self.stop);
                container.addEventListener('mouseleave', self.start);
            }
        }
    }

    /* ---- Popup ----------------------------------------------------------
     * Shows its element next to a node while the mouse is over a trigger (or
     * over the pop-up itself); the shop's pop-ups open on hover. */
    // A point names the row first (t, c, b) and the column second (l, c, r);
    // as on the platform, any other letter means the top or the left edge,
    // so 'lc' is the middle of the top edge.
    function point(rect, where) {
        var v = String(where || 'cc').charAt(0), h = String(where || 'cc').charAt(1);
        return {
            x: h === 'c' ? rect.left + rect.width / 2 : h === 'r' ? rect.left + rect.width : rect.left,
            y: v === 'c' ? rect.top + rect.height / 2 : v === 'b' ? rect.top + rect.height : rect.top
        };
    }

    function Popup(el, cfg) {
        var self = this;
        var delay = num(cfg.mouseDelay, 0.1) * 1000;
        var triggers = [];
        if (typeof cfg.trigger === 'string' && cfg.trigger) {
            try {
                triggers = Array.prototype.slice.call(document.querySelectorAll(cfg.trigger));
            } catch (e) {
                triggers = [];
            }
        }
        var align = cfg.align && typeof cfg.align === 'object' ? cfg.align : null;
        var showTimer = null, hideTimer = null;
        self.visible = false;

        function place() {
            if (!align || typeof align.node !== 'string') {
                return;
            }
            var node = null;
            try {
                node = document.querySelector(align.node);
            } catch (e) {
                node = null;
            }
            if (!node) {
                return;
            }
            var points = Array.isArray(align.points) ? align.points : ['cc', 'cc'];
            var offset = Array.isArray(align.offset) ? align.offset : [0, 0];
            var at = point(node.getBoundingClientRect(), points[0]);
            el.style.left = '0px';
            el.style.top = '0px';
            var origin = el.getBoundingClientRect();
            var own = point({ left: 0, top: 0, width: el.offsetWidth, height: el.offsetHeight }, points[1]);
            el.style.left = (at.x - own.x + num(offset[0], 0) - origin.left) + 'px';
            el.style.top = (at.y - own.y + num(offset[1], 0) - origin.top) + 'px';
        }

        self.show = function () {
            el.style.position = 'absolute';
            if (!el.style.zIndex) {
                el.style.zIndex = 9999;
            }
            el.style.visibility = 'visible';
            el.style.display = 'block';
            place();
            self.visible = true;
        };
        self.hide = function () {
            el.style.display = 'none';
            self.visible = false;
        };
        function clearTimers() {
            clearTimeout(showTimer);
            clearTimeout(hideTimer);
            showTimer = hideTimer = null;
        }
        function later(fn) {
            clearTimers();
            if (fn === self.show) {
                showTimer = setTimeout(fn, delay);
            } else {
                hideTimer = setTimeout(fn, delay);
            }
        }

        if ((cfg.triggerType || 'mouse') === 'click') {
            triggers.forEach(function (t) {
                t.addEventListener('click', function (ev) {
                    ev.preventDefault();
                    if (cfg.toggle && self.visible) {
                        self.hide();
                    } else {
                        self.show();
                    }
                });
            });
            return;
        }
        triggers.forEach(function (t) {
            t.addEventListener('mouseenter', function () { later(self.show); });
            t.addEventListener('mouseleave', function () { later(self.hide); });
        });
        el.addEventListener('mouseenter', clearTimers);
        el.addEventListener('mouseleave', function () { later(self.hide); });
    }

    /* ---- Start-up -------------------------------------------------------- */
    function loadLazyPictures() {
        var pictures = document.querySelectorAll('img[data-ks-lazyload]');
        Array.prototype.forEach.call(pictures, function (img) {
            var address = img.getAttribute('data-ks-lazyload');
            img.removeAttribute('data-ks-lazyload');
            if (address) {
                img.src = address;
            }
        });
    }

    var kinds = {
        Tabs: function (el, cfg) { return new Switchable(el, cfg, 'Tabs'); },
        Slide: function (el, cfg) { return new Switchable(el, cfg, 'Slide'); },
        Carousel: function (el, cfg) { return new Switchable(el, cfg, 'Carousel'); },
        Popup: function (el, cfg) { return new Popup(el, cfg); }
    };

    function start() {
        loadLazyPictures();
        var elements = document.getElementsByClassName('J_TWidget');
        Array.prototype.slice.call(elements).forEach(function (el) {
            var type = el.getAttribute('data-widget-type');
            if (!kinds.hasOwnProperty(type) || el.lanqiWidget) {
                return;
            }
            // One broken widget must not keep the others still.
            try {
                el.lanqiWidget = kinds[type](el, readConfig(el.getAttribute('data-widget-config')));
                shop.widgets.push({ type: type, element: el, widget: el.lanqiWidget });
            } catch (e) {
                if (window.console) {
                    window.console.error('J_TWidget ' + type + ': ' + e);
                }
            }
        });
    }

    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', start);
    } else {
        start();
    }
}(window, document));

#!/usr/bin/python3
"""Walks the accessible tree of a running Hearthbox over AT-SPI the way a
screen reader does: the whole tree again every 250 ms, reading each node's
name, role, states and children.

With --steps it also drives the window through the same tree, one step per
walk: each step names the control to act on (its role and accessible name)
(NAME@K: the K-th control of that name in reading order) and what to do
with it ("press", "click" with the mouse, "type:TEXT" typed with xdotool, "wheel:N",
"sleep:S"); a step waits until its
control is showing. A step on no control (role and name "-") can minimise
the window and leave it so ("minimise", then "restore"), let time pass
("wait:S") or read the whole tree ("absent:TEXT|TEXT"). Used by scripts/a11y-stress.

    atspi_walk.py [--app NAME] [--seconds N] [--dump] [--steps FILE]

Exit status: 0 when the application was walked until it ended or the time
ran out, 2 when it never appeared on the bus.
"""
import argparse
import base64
import hashlib
import hmac
import os
import re
import struct
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

# The popup menus heard of (by the focus going to them) that still show.
POPUPS = []


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name.lower() == name.lower():
                return app
        except Exception:
            pass
    return None


THOROUGH = False
# With --thorough: each node of the last walk and the number of children it
# had then. A reader that walks in order asks for a node's later children
# only after it has read the whole content of the earlier ones, by the count
# it read at the start; the next walk asks again by those counts first.
COUNTED = []


def ask_by_old_counts():
    for node, count in COUNTED:
        for i in range(count):
            try:
                child = node.getChildAtIndex(i)
                if child is not None:
                    child.name
            except Exception:
                break  # the node went: readers see that too


def walk(root, limit=20000):
    """Every node under root as (node, role, name, showing); iterative, so a
    deep tree cannot exhaust Python's stack."""
    global COUNTED
    if THOROUGH:
        ask_by_old_counts()
        COUNTED = []
    out = []
    pending = [root]
    while pending and len(out) < limit:
        node = pending.pop()
        try:
            role = node.getRoleName()
            name = node.name or ""
            states = node.getState()
            showing = states.contains(pyatspi.STATE_SHOWING)
            node.description  # read as a reader would
            count = node.childCount
            if THOROUGH:
                COUNTED.append((node, count))
                # A review cursor or a checker reads more of each node.
                node.getIndexInParent()
                node.getRelationSet()
                node.getAttributes()
                try:
                    node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                except NotImplementedError:
                    pass
                try:
                    action = node.queryAction()
                    for i in range(action.nActions):
                        action.getName(i)
                except NotImplementedError:
                    pass
                try:
                    text = node.queryText()
                    text.getText(0, -1)
                except NotImplementedError:
                    pass
        except Exception:
            continue  # gone between two calls: readers see that too
        out.append((node, role, name, showing))
        for i in range(count - 1, -1, -1):
            try:
                child = node.getChildAtIndex(i)
            except Exception:
                continue
            if child is not None:
                pending.append(child)
    return out


# What the walks last showed of the authenticator set-up: the key for manual
# entry (groups of four Base32 characters) and the backup codes; and the
# 30-second step of the last code typed (a code is taken once).
SEEN_KEY = [None]
SEEN_RECOVERY = []
TYPED_STEP = [-1]
MAILS_TYPED = [0]
KEY_PATTERN = re.compile(r"[A-Z2-7]{4}( [A-Z2-7]{4}){3,}( [A-Z2-7]{1,3})?")
RECOVERY_PATTERN = re.compile(r"[A-Z0-9]{4}-[A-Z0-9]{4}")


def remember_codes(nodes):
    for _, _, name, showing in nodes:
        if not showing or not name:
            continue
        if KEY_PATTERN.fullmatch(name):
            SEEN_KEY[0] = name.replace(" ", "")
        elif RECOVERY_PATTERN.fullmatch(name) and name not in SEEN_RECOVERY:
            SEEN_RECOVERY.append(name)


def totp(key, step):
    secret = base64.b32decode(key + "=" * (-len(key) % 8))
    digest = hmac.new(secret, struct.pack(">Q", step), hashlib.sha1).digest()
    offset = digest[-1] & 0x0F
    value = struct.unpack(">I", digest[offset:offset + 4])[0] & 0x7FFFFFFF
    return "%06d" % (value % 1000000)


def type_text(node, text):
    node.queryComponent().grabFocus()
    time.sleep(0.2)
    subprocess.run(["xdotool", "type", "--delay", "15", text], check=True)


ALERTS = {}


# When the walker started: steps and alerts are printed with the seconds
# since, to set beside the stand-in's trace (which counts from its own start,
# a moment earlier).
STARTED = time.monotonic()
# A "sleep" step holds the next step until then.
RESUME_AT = 0.0


def tell_alerts(nodes):
    """Prints each alert as it shows (its name and description), once per
    showing, as a screen reader reads it out."""
    shown = {}
    for node, role, name, showing in nodes:
        if role == "alert" and showing:
            try:
                shown[id(node)] = "%s | %s" % (name, node.description)
            except Exception:
                continue
    for text in set(shown.values()) - set(ALERTS.values()):
        print("atspi_walk: %.2f s alert: %s" % (time.monotonic() - STARTED, text), flush=True)
    ALERTS.clear()
    ALERTS.update(shown)


def find_window(d, title, viewable):
    """The top-level window named `title` on display `d` (one that shows,
    when `viewable`)."""
    from Xlib import X

    def find(w):
        try:
            name = w.get_wm_name()
        except Exception:
            name = None
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        if name == title and (not viewable or w.get_attributes().map_state == X.IsViewable):
            return w
        for child in w.query_tree().children:
            found = find(child)
            if found is not None:
                return found
        return None

    w = find(d.screen().root)
    if w is None:
        raise RuntimeError("no window named %r" % title)
    return w


def close_window(title):
    from Xlib import X, display, protocol
    d = display.Display()
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    wm_delete = d.intern_atom("WM_DELETE_WINDOW")
    w = find_window(d, title, True)
    event = protocol.event.ClientMessage(window=w, client_type=wm_protocols,
                                         data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    w.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    d.close()


def set_wm_state(title, state):
    """Sets the ICCCM WM_STATE of the window named `title` as a window
    manager does when it iconifies (3) or restores (1) it; Qt takes the
    window as minimised or shown again. For a virtual display without a
    window manager."""
    from Xlib import display
    d = display.Display()
    w = find_window(d, title, True)
    atom = d.intern_atom("WM_STATE")
    w.change_property(atom, atom, 32, [state, 0])
    d.flush()
    d.close()


# Nodes kept by "keep:LABEL", as a screen reader keeps the nodes it met.
KEPT = {}
# With --listen: the sources of the events heard since the last "heardfrom"
# step (or the start), for "pressheard".
HEARD = []
HEARD_FROM = [0.0]


def every_text(root):
    """What a reader reads of every node under root, shown or not: name,
    description and text, one string per node."""
    out = []
    for node, _, name, _ in walk(root):
        try:
            parts = [name, node.description or ""]
            try:
                parts.append(node.queryText().getText(0, -1))
            except NotImplementedError:
                pass
        except Exception:
            continue  # gone meanwhile
        out.append("|".join(parts))
    return out


def act(node, what):
    if what.startswith("keep:"):
        KEPT[what[5:]] = node
        return True
    if what.startswith("presskept:"):
        # The first action of a node kept from before, as a reader that
        # kept it would do it; what came of it is told either way.
        kept = KEPT[what[10:]]
        try:
            action = kept.queryAction()
            done = action.doAction(0) if action.nActions else False
            print("atspi_walk: kept %r: %d actions, done %r" % (what[10:], action.nActions, done), flush=True)
        except Exception as e:
            print("atspi_walk: kept %r: unreachable (%s)" % (what[10:], e.__class__.__name__), flush=True)
        return True
    if what == "heardfrom":
        # From here on, the events heard are the ones "pressheard" presses.
        HEARD.clear()
        HEARD_FROM[0] = time.monotonic()
        return True
    if what == "pressheard":
        # The first action of every node an event handed over since the
        # last "heardfrom" (but the lock screen's own Unlock and Sign out),
        # as a client that listens and presses the sources of events would.
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        pressed = 0
        for node in list(HEARD):
            try:
                name = node.name
                if name in ("Unlock", "Sign out"):
                    continue
                action = node.queryAction()
                if action.nActions:
                    done = action.doAction(0)
                    pressed += 1
                    print("atspi_walk: heard node %r pressed: done %r" % (name[:80], done), flush=True)
            except Exception as e:
                print("atspi_walk: heard node unreachable (%s)" % e.__class__.__name__, flush=True)
        print("atspi_walk: pressheard: %d heard nodes, %d with an action" % (len(HEARD), pressed), flush=True)
        return True
    if what.startswith("secret:"):
        # An entry of the application's secure store, written as the
        # application writes it (qtkeychain's Secret Service scheme).
        key, value = what[7:].split("=", 1)
        subprocess.run(["secret-tool", "store", "--label=" + key, "xdg:schema", "org.qt.keychain", "user", key,
                        "server", "Hearthbox", "type", "plaintext"], input=value.encode(), check=True)
        return True
    if what.startswith("away:"):
        # The window minimised for S seconds, then shown again.
        set_wm_state("Hearthbox", 3)
        time.sleep(float(what[5:]))
        set_wm_state("Hearthbox", 1)
        return True
    if what == "minimise":
        # The window minimised and left so (restore: shown again), for
        # steps that read the tree while it is away.
        set_wm_state("Hearthbox", 3)
        return True
    if what == "restore":
        set_wm_state("Hearthbox", 1)
        return True
    if what.startswith("wait:"):
        # S seconds pass, whatever shows (the walks go on).
        time.sleep(float(what[5:]))
        return True
    if what.startswith("awayshots:"):
        # As away:S, then N pictures of the whole display in a row from the
        # moment the window is shown again (DIR/back-NN.png): what each
        # frame of the return holds.
        seconds, folder, count = what[10:].split(":")
        set_wm_state("Hearthbox", 3)
        time.sleep(float(seconds))
        set_wm_state("Hearthbox", 1)
        for i in range(int(count)):
            subprocess.run(["import", "-window", "root", os.path.join(folder, "back-%02d.png" % i)], check=True)
        return True
    if what == "clipboard":
        # How much the clipboard holds now (not what: it may be a secret).
        held = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True).stdout
        print("atspi_walk: clipboard: %d characters" % len(held), flush=True)
        return True
    if what.startswith("absent:"):
        # None of these texts (|-separated) is read anywhere in the
        # application's tree, shown or not.
        texts = what[7:].split("|")
        app = find_app("hearthbox")
        found = [(t, line) for line in every_text(app) for t in texts if t in line]
        if found:
            for t, line in found:
                print("atspi_walk: FOUND %r in %r" % (t, line[:200]), flush=True)
        else:
            print("atspi_walk: absent: none of %d texts in the tree" % len(texts), flush=True)
        return True
    if what == "typetotp":
        # The code an authenticator app shows for the key last seen, in a
        # 30-second step after that of the last code typed.
        if SEEN_KEY[0] is None:
            raise ValueError("no authenticator key seen yet")
        while int(time.time()) // 30 <= TYPED_STEP[0]:
            time.sleep(0.5)
        TYPED_STEP[0] = int(time.time()) // 30
        type_text(node, totp(SEEN_KEY[0], TYPED_STEP[0]))
        return True
    if what == "typemailcode":
        # The code of the newest e-mail the stand-in printed to its log
        # (HB_STANDIN_LOG), waiting for one newer than the last typed; typed
        # where the focus is (the code view puts it in its boxes), once the
        # step's control shows.
        codes = []
        deadline = time.monotonic() + 20
        while len(codes) <= MAILS_TYPED[0] and time.monotonic() < deadline:
            with open(os.environ["HB_STANDIN_LOG"], encoding="utf-8", errors="replace") as f:
                codes = [m.group(1) for m in re.finditer(r"^mail to .*, code (\S+)$", f.read(), re.M)]
            time.sleep(0.2)
        if len(codes) <= MAILS_TYPED[0]:
            raise ValueError("no new e-mailed code")
        MAILS_TYPED[0] = len(codes)
        subprocess.run(["xdotool", "type", "--delay", "15", codes[-1]], check=True)
        return True
    if what == "typerecovery":
        # A backup code seen at the set-up, each used once.
        if not SEEN_RECOVERY:
            raise ValueError("no backup code seen yet")
        type_text(node, SEEN_RECOVERY.pop(0))
        return True
    if what.startswith("shot:"):
        # A picture of the whole virtual display, to look at afterwards.
        subprocess.run(["import", "-window", "root", what[5:]], check=True)
        return True
    if what == "press":
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "click"):
                return action.doAction(i)
        return action.doAction(0)
    if what.startswith("action:"):
        # One of the node's accessible actions by its name ("Move down").
        action = node.queryAction()
        for i in range(action.nActions):
            if action.getName(i) == what[7:]:
                return action.doAction(i)
        raise RuntimeError("no action %r" % what[7:])
    if what.startswith("type:"):
        # Typed on the keyboard (xdotool), as a member would: the field
        # reacts to typing, not to a text set from outside.
        node.queryComponent().grabFocus()
        time.sleep(0.2)
        subprocess.run(["xdotool", "type", "--delay", "15", what[5:]], check=True)
        return True
    if what.startswith("wheel:") or what.startswith("focuswheel:"):
        # The wheel turned up over the control, NOTCHES times (pull to
        # refresh); "focuswheel" gives the control the focus first.
        if what.startswith("focus"):
            node.queryComponent().grabFocus()
            what = what[5:]
        ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(ext.x + ext.width // 2), str(ext.y + ext.height // 2)], check=True)
        for _ in range(int(what[6:])):
            subprocess.run(["xdotool", "click", "4"], check=True)
            time.sleep(0.03)
        return True
    if what == "click":
        # A real click of the mouse in the middle of the control (xdotool),
        # whether or not it takes presses just then.
        ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(ext.x + ext.width // 2), str(ext.y + ext.height // 2),
                        "click", "1"], check=True)
        return True
    if what == "closewindow":
        # The window's close as a window manager asks for it (the title
        # bar's close button, Alt+F4): WM_DELETE_WINDOW to the top-level
        # window named Hearthbox that shows.
        close_window("Hearthbox")
        return True
    if what.startswith("sleep:"):
        # Stays on the screen for S seconds once the control shows: a member
        # waiting for a slow reply. The walks go on meanwhile (alerts are
        # heard); the next step waits.
        global RESUME_AT
        RESUME_AT = time.monotonic() + float(what[6:])
        return True
    raise ValueError(what)


def read_steps(path):
    steps = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            role, name, what = line.split("\t")
            steps.append((role, name, what))
    return steps


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--app", default="hearthbox")
    p.add_argument("--seconds", type=float, default=60)
    p.add_argument("--interval", type=float, default=0.25)
    p.add_argument("--dump", action="store_true", help="print the showing named nodes of each walk")
    p.add_argument("--thorough", action="store_true",
                   help="read each node's index, relations, attributes, extents, actions and text too, "
                        "and ask each node of the last walk for its children by the count it had then")
    p.add_argument("--listen", action="store_true",
                   help="listen to object, focus and window events, as a screen reader does (the application then sends them)")
    p.add_argument("--steps",
                   help="a file of TAB-separated lines: role, name, press | click | action:NAME | type:TEXT | wheel:N | sleep:S"
                        " | typetotp | typerecovery | typemailcode | shot:FILE | closewindow | keep:LABEL;"
                        " role and name '-': secret:KEY=VALUE | away:S | awayshots:S:DIR:N | minimise | restore | wait:S"
                        " | absent:TEXT|TEXT | presskept:LABEL | clipboard | heardfrom | pressheard (with --listen)")
    p.add_argument("--alerts", action="store_true", help="print each alert (name | description) as it shows")
    args = p.parse_args()

    steps = read_steps(args.steps) if args.steps else []
    global THOROUGH
    THOROUGH = args.thorough
    if args.listen:
        heard = [0]

        def hear(event):
            heard[0] += 1
            # What the event carries and what its source reads now, as a
            # client that listens takes them.
            try:
                data = event.any_data if isinstance(event.any_data, str) else ""
            except Exception:
                data = ""
            try:
                name = event.source.name or ""
            except Exception:
                name = ""
            if data or name:
                print("atspi_walk: heard %.2f s %s source=%r data=%r"
                      % (time.monotonic() - STARTED, event.type, name[:200], data[:200]), flush=True)
            try:
                if event.source is not None and event.source not in HEARD:
                    HEARD.append(event.source)
            except Exception:
                pass
        pyatspi.Registry.registerEventListener(hear, "object:", "focus:", "window:")
    if steps:
        # A popup menu is a window of its own, which the application leaves
        # out of its children: a screen reader finds it by the focus that
        # goes to it, and so do the steps.
        def popup_focused(event):
            try:
                node = event.source
                role = node.getRoleName()
                if role == "menu item":
                    node, role = node.parent, node.parent.getRoleName()
                if role in ("popup menu", "menu") and node not in POPUPS:
                    POPUPS.append(node)
            except Exception:
                pass
        pyatspi.Registry.registerEventListener(popup_focused, "object:state-changed:focused")
    app = None
    start = time.monotonic()
    while app is None and time.monotonic() - start < 30:
        app = find_app(args.app)
        if app is None:
            time.sleep(0.2)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        print("atspi_walk: %s did not appear on the accessibility bus (seen: %s)" % (args.app, names), file=sys.stderr)
        return 2

    walks = 0
    while time.monotonic() - start < args.seconds:
        try:
            nodes = walk(app)
        except Exception as e:  # the application went away
            print("atspi_walk: walk ended: %s" % e, file=sys.stderr)
            break
        if steps:
            # The events heard since the last walk, then the popups that
            # still show.
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            for popup in list(POPUPS):
                try:
                    shown = popup.getState().contains(pyatspi.STATE_SHOWING)
                except Exception:
                    shown = False
                if shown:
                    nodes.extend(walk(popup))
                else:
                    POPUPS.remove(popup)
        if not nodes:
            if find_app(args.app) is None:
                break
        walks += 1
        remember_codes(nodes)
        if args.alerts:
            tell_alerts(nodes)
        if args.dump:
            print("-- walk %d: %d nodes" % (walks, len(nodes)))
            for _, role, name, showing in nodes:
                if showing and name:
                    print("   %s: %s" % (role, name))
        if steps and time.monotonic() >= RESUME_AT:
            role, name, what = steps[0]
            if role == "-":
                # A step on no control: the window, the store, the tree.
                try:
                    act(None, what)
                    print("atspi_walk: %.2f s %s" % (time.monotonic() - STARTED, what.split(":")[0]), flush=True)
                except Exception as e:
                    print("atspi_walk: %s failed: %r" % (what, e), file=sys.stderr, flush=True)
                steps.pop(0)
                sys.stdout.flush()
                time.sleep(args.interval)
                continue
            # The last match in reading order: the form's own button comes after
            # the header's one of the same name. "NAME@K" takes the K-th
            # match in reading order instead (the second member's "Edit").
            nth = re.fullmatch(r"(.*)@([0-9]+)", name)
            wanted = nth.group(1) if nth else name
            matches = [m for m in nodes if m[3] and (role == "*" or m[1] == role) and m[2] == wanted]
            if nth:
                k = int(nth.group(2))
                matches = [matches[k - 1]] if len(matches) >= k else []
            if matches:
                node, r = matches[-1][0], matches[-1][1]
                try:
                    act(node, what)
                    print("atspi_walk: %.2f s %s %r: %s" % (time.monotonic() - STARTED, role, name, what.split(":")[0]),
                          flush=True)
                    steps.pop(0)
                except Exception as e:
                    print("atspi_walk: %s %r (%s) failed: %r" % (role, name, r, e), file=sys.stderr)
        sys.stdout.flush()
        time.sleep(args.interval)
    print("atspi_walk: %d walks, %d steps left" % (walks, len(steps)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

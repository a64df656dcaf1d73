#!/usr/bin/env python3
"""Takes the screenshots in docs/screenshots/: every screen the menu opens, the level's
HUD, pause and gun shop, in the real window under Xvfb at each size, driven by clicks
(xdotool) at the places the headless UI dump gives for the same size; and the screens
of the fight (level-up cards, win, the revive offer, the loss after it and the run
report it opens), each a
window run of a level script (tarnwick --script) shot where the script ends.

    scripts/screenshots.py [--build build/asan] [--sizes 540x960,1920x1080] [--out docs/screenshots]
                           [--only clicks|fight]

Needs xvfb-run, xdotool and pngquant (scripts/setup.sh installs them)."""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SIZES = ["540x960", "540x800", "800x600", "1280x720", "1920x1080", "2560x1440"]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A first wave of 6 s, then the boss wave: the gun shop opens soon after the start.
SHORT_LEVEL = {"waves": [{"Time": 6, "SpawnRate": 3}, {"Time": 0, "SpawnRate": 1.8}], "LevelProgressGainInPercent": 0.01}
QUIT = "at 1 quit\nuntil quit\n"
# The headless walk that dumps every screen the window run clicks through.
DUMP_WALK = """at 6.0 dump-ui {d}/resume.d
at 6.2 click CancelSavedGameButton
at 6.4 click LevelButton1
at 6.8 dump-ui {d}/backpack.d
at 7.0 click BackpackCloseButton
at 7.2 click SettingsButton
at 7.6 dump-ui {d}/settings.d
at 7.8 click SettingsCloseButton
at 8.0 click WheelButton
at 8.4 dump-ui {d}/wheel.d
at 8.6 click WheelCloseButton
at 8.8 click LeaderboardButton
at 9.2 dump-ui {d}/ranks.d
at 9.4 click LeaderboardCloseButton
at 9.6 click GetGemsButton
at 10.0 dump-ui {d}/buy-gems.d
at 10.2 click BuyGemsCloseButton
at 10.4 click ShopButton
at 10.8 click UpgradePanelButton
at 11.2 dump-ui {d}/upgrades.d
at 11.4 click SpecialSkinsButton
at 11.8 click ShopItem20
at 12.2 dump-ui {d}/notification.d
until seconds 12.4
"""


# The fight's screens: a first wave of 8 s without regular enemies (their coins would
# deal level-ups the script does not take), then the boss wave.
FIGHT_LEVEL = {"waves": [{"Time": 8, "SpawnRate": 1}, {"Time": 0, "SpawnRate": 1}], "enemyRegistry": [],
               "HP": 100, "Shield": 30, "CurrentLevel": 1, "LevelProgressGainInPercent": 100,
               "LevelProgressDifficulty": 1, "RewardGemAmounts": 5}
# Each screen's script; the shot is of the frame where it ends.
FIGHT_SCRIPTS = {
    "level-up": "at 0.4 coin 1\nuntil seconds 0.8\n",
    "win": "at 0.4 coin 1\nat 1.0 click Card0\nat 9.4 next-wave\nat 10.0 boss-killed\nuntil seconds 11.2\n",
    "lose-revive": "at 0.3 damage 1000\nuntil seconds 1.3\n",  # within the offer's 3 s
    "lose": "at 0.3 damage 1000\nuntil seconds 4.5\n",
}
# The run report after a loss, on a wave with enemies. The window plays at its own
# frame times, so nothing may wait on a moment the run decides: pickups are worth too
# little for a level-up (no card screen to answer), and the hero who has not fallen
# to the enemies by 21 s is struck down then.
REPORT_LEVEL = {"waves": [{"Time": 40, "SpawnRate": 0.5}, {"Time": 0, "SpawnRate": 1}],
                "enemyRegistry": [{"enemy": "walker", "chance": 3}, {"enemy": "runner", "chance": 2}],
                "HP": 100, "Shield": 30, "CurrentLevel": 1, "LevelProgressGainInPercent": 2,
                "LevelProgressDifficulty": 1, "RewardGemAmounts": 5}
REPORT_SCRIPT = ("at 0.5 joystick 0.3 0.2\nat 3 release\nat 21 damage 1000\nat 25.5 click ReportButton\n"
                 "until seconds 26\n")


def run(args, **kw):
    r = subprocess.run(args, capture_output=True, text=True, **kw)
    if r.returncode != 0:
        raise SystemExit(" ".join(args) + " failed:\n" + r.stdout + r.stderr)
    return r


class Session:
    """One window at one size: clicks by element name, F12 for each shot."""

    def __init__(self, size, dumps, data, out):
        self.w, self.h = map(int, size.split("x"))
        self.dumps, self.data, self.out = dumps, data, out
        self.wid = None

    def find_window(self):
        for _ in range(300):
            r = subprocess.run(["xdotool", "search", "--name", "Tarnwick"], capture_output=True, text=True)
            if r.stdout.strip():
                self.wid = r.stdout.split()[0]
                return
            time.sleep(0.2)
        raise SystemExit("the game's window did not open")

    def centre(self, name):
        for f in sorted(glob.glob(self.dumps + "/*.d")):
            for line in open(f, encoding="utf-8"):
                m = re.match(r"\s*" + re.escape(name) + r" \[(\S+) (\S+) (\S+) (\S+)\]$", line)
                if m:
                    x, y, w, h = map(float, m.groups())
                    return int(x + w / 2), int(self.h - (y + h / 2))  # the dump's origin is bottom left
        raise SystemExit(f"no element {name} in the dumps at {self.w}x{self.h}")

    def click(self, name, wait=1.0):
        x, y = self.centre(name)
        subprocess.run(["xdotool", "mousemove", "--window", self.wid, str(x), str(y), "click", "1"])
        time.sleep(wait)

    def key(self, key, wait=1.0):
        subprocess.run(["xdotool", "key", "--window", self.wid, key])
        time.sleep(wait)

    def shot(self, name):
        folder = os.path.join(self.data, "screenshots")
        before = set(glob.glob(folder + "/*.png"))
        self.key("F12", 0.2)
        for _ in range(100):
            new = set(glob.glob(folder + "/*.png")) - before
            if new:
                time.sleep(0.5)
                shutil.move(new.pop(), os.path.join(self.out, name + ".png"))
                time.sleep(0.8)  # the file name counts seconds
                return
            time.sleep(0.1)
        raise SystemExit(f"no screenshot of {name}")


def window_run(exe, size, mode, dumps, work, out, port, assets):
    data = os.path.join(work, "data-" + mode)
    run([exe, "--quiet", "--data-dir", data, "prefs", "set", "CK_PN", "Tester"])
    if mode == "menu":  # a run quit in its wave: the launch offers it
        quit_script = os.path.join(work, "quit.txt")
        open(quit_script, "w").write(QUIT)
        run([exe, "--quiet", "--data-dir", data, "level", "1", "--script", quit_script])
    config = os.path.join(work, "settings.json")
    open(config, "w").write("{}")
    w, h = size.split("x")
    game = [exe, "--data-dir", data, "--config", config, "--set", f"window.width={w}", "--set", f"window.height={h}",
            "--set", "audio.backend=silent", "--set", "window.pause_on_focus_loss=false",
            "--set", f"net.time_host=http://127.0.0.1:{port}", "--set", f"net.trace_hosts=http://127.0.0.1:{port}",
            "--set", "net.reachability=online", "--quiet"]
    if assets:
        game += ["--set", "assets_dir=" + assets]
    driver = [sys.executable, os.path.abspath(__file__), "--drive", size, mode, dumps, data, out]
    inner = " ".join(map(quote, game)) + " & " + " ".join(map(quote, driver)) + "; wait"
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 2600x1500x24", "bash", "-c", inner], env=env, check=True,
                   capture_output=True)


def quote(s):
    return "'" + s.replace("'", "'\\''") + "'"


def drive(size, mode, dumps, data, out):
    s = Session(size, dumps, data, out)
    s.find_window()
    if mode == "menu":
        time.sleep(12)  # the launch's toasts are gone
        s.shot("resume-offer"); s.click("CancelSavedGameButton")
        s.shot("menu"); s.click("LevelButton1"); s.shot("backpack"); s.click("BackpackCloseButton")
        s.click("SettingsButton"); s.shot("settings"); s.click("SettingsCloseButton")
        s.click("ShopButton"); s.shot("outfit-shop")
        s.click("SpecialSkinsButton"); s.shot("gifts")
        s.click("ShopItem20"); s.shot("notification-dialog"); s.click("DontAllow", 3)
        s.click("UpgradePanelButton"); s.shot("upgrades"); s.click("ShopCloseButton")
        s.click("WheelButton"); s.shot("wheel"); s.click("WheelCloseButton")
        s.click("LeaderboardButton"); s.shot("ranks"); s.click("LeaderboardCloseButton")
        s.click("GetGemsButton"); s.shot("buy-gems"); s.click("BuyGemsCloseButton")
        s.click("LevelButton1"); s.click("BackpackPlayButton", 4)
        s.shot("level-hud"); s.key("Escape"); s.shot("pause"); s.key("Escape")
    else:
        time.sleep(7)
        s.click("LevelButton1"); s.click("BackpackPlayButton", 4)
        time.sleep(7)
        s.shot("gun-shop")
    subprocess.run(["xdotool", "windowclose", s.wid])


def fight_shots(exe, size, work, out):
    level = os.path.join(work, "fight-level.json")
    json.dump(FIGHT_LEVEL, open(level, "w"))
    config = os.path.join(work, "settings.json")
    open(config, "w").write("{}")
    w, h = size.split("x")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    for name, text in FIGHT_SCRIPTS.items():
        data = os.path.join(work, "data-" + name)
        run([exe, "--quiet", "--data-dir", data, "prefs", "set", "CK_PN", "Tester"])
        script = os.path.join(work, name + ".txt")
        open(script, "w").write(text)
        run(["xvfb-run", "-a", "-s", "-screen 0 2600x1500x24", exe, "--quiet", "--data-dir", data, "--config", config,
             "--set", f"window.width={w}", "--set", f"window.height={h}", "--set", "audio.backend=silent",
             "--script", script, "--level-file", level, "--screenshot", os.path.join(out, name + ".png")], env=env)
    report_level = os.path.join(work, "report-level.json")
    json.dump(REPORT_LEVEL, open(report_level, "w"))
    script = os.path.join(work, "report.txt")
    open(script, "w").write(REPORT_SCRIPT)
    data = os.path.join(work, "data-report")
    run([exe, "--quiet", "--data-dir", data, "prefs", "set", "CK_PN", "Tester"])
    run(["xvfb-run", "-a", "-s", "-screen 0 2600x1500x24", exe, "--quiet", "--data-dir", data, "--config", config,
         "--set", f"window.width={w}", "--set", f"window.height={h}", "--set", "audio.backend=silent",
         "--script", script, "--level-file", report_level, "--screenshot", os.path.join(out, "report.png")], env=env)


def one_size(exe, size, out_root, port, assets, work_root, only):
    work = tempfile.mkdtemp(prefix=size + "-", dir=work_root)
    out = os.path.join(out_root, size)
    os.makedirs(out, exist_ok=True)
    if only == "fight":
        fight_shots(exe, size, work, out)
        shrink([os.path.join(out, n + ".png") for n in [*FIGHT_SCRIPTS, "report"]])
        return size
    dumps = os.path.join(work, "dumps")
    os.makedirs(dumps)
    data = os.path.join(work, "dump-data")
    quit_script = os.path.join(work, "quit.txt")
    open(quit_script, "w").write(QUIT)
    run([exe, "--quiet", "--data-dir", data, "prefs", "set", "CK_PN", "Tester"])
    run([exe, "--quiet", "--data-dir", data, "level", "1", "--script", quit_script])
    walk = os.path.join(work, "walk.txt")
    open(walk, "w").write(DUMP_WALK.format(d=dumps))
    run([exe, "--quiet", "--data-dir", data, "level", "--menu", "--screen", size, "--script", walk])
    before = set(glob.glob(out + "/*.png"))
    window_run(exe, size, "menu", dumps, work, out, port, None)
    window_run(exe, size, "short", dumps, work, out, port, assets)
    fresh = set(glob.glob(out + "/*.png")) - before
    if only != "clicks":
        fight_shots(exe, size, work, out)
        fresh |= {os.path.join(out, n + ".png") for n in [*FIGHT_SCRIPTS, "report"]}
    shrink(sorted(fresh | before))
    return size


def shrink(pngs):
    for png in pngs:
        subprocess.run(["pngquant", "--force", "--skip-if-larger", "--quality", "60-90", "--ext", ".png", png])


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--drive":
        drive(*sys.argv[2:7])
        return
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build", "asan"))
    p.add_argument("--sizes", default=",".join(SIZES))
    p.add_argument("--out", default=os.path.join(ROOT, "docs", "screenshots"))
    p.add_argument("--only", choices=["clicks", "fight"], help="take only the clicked screens or only the fight's")
    a = p.parse_args()
    exe = os.path.join(a.build, "tarnwick")
    work_root = tempfile.mkdtemp(prefix="tarnwick-shots-")
    assets = os.path.join(work_root, "short-data")
    shutil.copytree(os.path.join(ROOT, "data"), assets)
    levels = json.load(open(os.path.join(assets, "levels.json")))
    levels["levels"][0].update(SHORT_LEVEL)
    json.dump(levels, open(os.path.join(assets, "levels.json"), "w"), indent=1)
    server = subprocess.Popen([exe, "serve-time", "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True)
    try:
        port = server.stdout.readline().strip()
        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            for done in pool.map(lambda s: one_size(exe, s, a.out, port, assets, work_root, a.only),
                                 a.sizes.split(",")):
                print("screenshots at", done)
    finally:
        server.terminate()
        shutil.rmtree(work_root, ignore_errors=True)


if __name__ == "__main__":
    main()

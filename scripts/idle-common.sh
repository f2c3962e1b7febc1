# Sourced by the idle scripts: a display and a user folder for one game under measurement.

# Starts Xvfb in the background with the screen size given (e.g. 1280x1024x24); sets XVFB_PID and
# DISPLAY_NUMBER. The server picks a free display number itself and writes it into the folder: a
# guessed number could be another server's, and the game would run (and die) there.
start_xvfb() {
    local folder=$1 size=$2
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$folder/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 50); do
        [ -s "$folder/display" ] && break
        sleep 0.1
    done
    DISPLAY_NUMBER=$(tr -d ' \n' <"$folder/display")
    if [ -z "$DISPLAY_NUMBER" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
}

# The game's user folder (data) and its own runtime folder (run): another copy of the game running
# on the machine would otherwise be taken for the first instance, and this one would quit at once.
# IDLE_DATA_FROM: a user folder to start from (a returning player's profile: the menu without the
# first start's name dialog).
make_user_folders() {
    local folder=$1
    mkdir -p "$folder/data" "$folder/run"
    chmod 700 "$folder/run"
    if [ -n "${IDLE_DATA_FROM:-}" ]; then
        cp -r "$IDLE_DATA_FROM"/. "$folder/data/"
    fi
}

# tmux with its window split in two, on a server of its own that goes when the walk ends.
socket=zel-walk-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null' EXIT HUP TERM
tmux -L "$socket" -f ./tmux.conf new-session "PS1='$ ' sh" \; split-window "PS1='$ ' sh"

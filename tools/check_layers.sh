#!/usr/bin/env bash
# Dependence runs one way: the simulation includes nothing of the presentation. Where the simulation must tell the
# player something it calls CPlayerNotifications (players/player_notifications.h); where it asks something of the
# interface, CInterfaceServices (objects/interface_services.h). Both are the simulation's; the game view implements
# them. This check fails on every include of a presentation folder from a simulation folder.
set -euo pipefail
cd "$(dirname "$0")/.."

simulation=(objects world players buildings vehicles objectclasses ai)
presentation='gameview|panels|dialogs|ui|editor|designer'

status=0
for folder in "${simulation[@]}"; do
    while IFS=: read -r file line text; do
        include=$(sed -E 's/.*[<"]([^">]+)[">].*/\1/' <<<"$text")
        echo "check_layers.sh: $file:$line includes \"$include\": the simulation (src/$folder) must not include" \
             "the presentation; tell the player through CPlayerNotifications, ask through CInterfaceServices" >&2
        status=1
    done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($presentation)/" "src/$folder" || true)
done
exit $status

#!/usr/bin/env bash
# Builds the Debian package from the build folder $1 into a scratch folder and checks it without
# installing it: its contents and fields, the desktop entry and AppStream data, lintian, and the
# unpacked program started as an installed one with its XDG folders in scratch folders.
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null
deb=$(ls "$scratch"/out/quorin_*_amd64.deb)
[[ $(basename "$deb") =~ ^quorin_[0-9]+\.[0-9]+\.[0-9]+_amd64\.deb$ ]] || fail "package name $deb"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(./usr/bin/quorin
          ./usr/share/applications/com.example.quorin.desktop
          ./usr/share/metainfo/com.example.quorin.metainfo.xml
          ./usr/share/icons/hicolor/scalable/apps/quorin.svg
          ./usr/share/man/man1/quorin.1.gz
          ./usr/lib/systemd/user/quorin-backup.service
          ./usr/lib/systemd/user/quorin-backup.timer
          ./usr/share/doc/quorin/admin.md
          ./usr/share/doc/quorin/copyright
          ./usr/share/doc/quorin/changelog.gz
          ./usr/share/quorin/help.html
          ./usr/share/quorin/Qr/frRevaZezList.frf
          ./usr/share/quorin/sample1.xlsx)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quorin.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6widgets6 libsqlite3-0 libsodium23 libc6 \
               libqt6sql6-sqlite; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[[ -n $(dpkg-deb -f "$deb" Maintainer) ]] || fail "no Maintainer"

root="$scratch/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/com.example.quorin.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.example.quorin.metainfo.xml" \
  >/dev/null
grep -qx "StartupWMClass=quorin" "$root/usr/share/applications/com.example.quorin.desktop" ||
  fail "StartupWMClass is not the window class quorin"
lintian --fail-on error "$deb" >"$scratch/lintian.txt" ||
  { cat "$scratch/lintian.txt" >&2; fail "lintian found errors"; }

# As an installed program: nothing of the machine's own folders or configuration is used.
quorin() {
  local user=$1
  shift
  env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen HOME="$scratch/$user" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    XDG_DATA_HOME="$scratch/$user/data" XDG_STATE_HOME="$scratch/$user/state" \
    XDG_CONFIG_DIRS="$scratch/etc-xdg" "$root/usr/bin/quorin" "$@"
}
mkdir -p "$scratch/alice" "$scratch/bob" "$scratch/etc-xdg"
mkdir -m 0700 "$scratch/runtime"
quorin alice --version | grep -q "^quorin [0-9]" || fail "--version"
quorin alice --help | grep -q -- "--hash-restore-code" || fail "--help"

# The home appears in $XDG_DATA_HOME/quorin, owner-only, with the database and the day's
# backup.
quorin alice --backup
home="$scratch/alice/data/quorin"
[[ -f $home/data/RevaZez.db ]] || fail "no database in $home"
[[ $(stat -c %a "$home") == 700 ]] || fail "home mode $(stat -c %a "$home")"
[[ $(stat -c %a "$home/data/RevaZez.db") == 600 ]] || fail "database mode"
ls "$home"/back/dp*.back >/dev/null || fail "no backup in $home/back"

# First start copies the shipped files from share/quorin; a file of the user's own stays.
echo "mine" >"$home/help.html"
quorin alice --report frRevaZezList.frf --pdf "$scratch/list.pdf"
[[ -s $scratch/list.pdf ]] || fail "no report"
[[ $(cat "$home/help.html") == mine ]] || fail "the user's help.html was replaced"
for shipped in Qr/frRevaZezList.frf readme.txt sample1.xlsx sample2.xlsx sample3.xlsx; do
  cmp -s "$root/usr/share/quorin/$shipped" "$home/$shipped" || fail "$shipped not copied"
done

# A second user takes the database the administrator set for the machine.
mkdir -p "$scratch/etc-xdg/quorin"
printf '[config]\nds=%s\n' "$home/data" >"$scratch/etc-xdg/quorin/config.ini"
quorin bob --backup "$scratch/bob-backups"
ls "$scratch"/bob-backups/dp*.back >/dev/null || fail "no backup of the shared database"
[[ ! -e $scratch/bob/data/quorin/data ]] || fail "the system config.ini's ds was not used"

# The log is in $XDG_STATE_HOME/quorin and owner-only; the password the administrator should
# not have written into the system file is neither used nor logged.
printf '[config]\nds=postgresql://clerk:secret@127.0.0.1:1/none\n' \
  >"$scratch/etc-xdg/quorin/config.ini"
mkdir -p "$scratch/carol"
if quorin carol --backup 2>"$scratch/carol.err"; then fail "a backup without a server"; fi
log="$scratch/carol/state/quorin/quorin.log"
grep -q ' warning \[--backup\] .*password in ds is ignored' "$log" || fail "no such line in $log"
[[ $(stat -c %a "$log") == 600 ]] || fail "log mode $(stat -c %a "$log")"
! grep -q secret "$log" "$scratch/carol.err" || fail "the password was written out"
echo "package checked: $(basename "$deb"), $(wc -l <"$scratch/lintian.txt") lintian warnings"

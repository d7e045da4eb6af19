# shellcheck shell=bash
# Shared helpers of the test-service scripts; sourced, never run.
#
# Contract of a service script (scripts/services/<name>):
#   <name> start <dir>   starts the server with its data in <dir>/<name>/ on a free loopback port,
#                        waits until it accepts logins and appends its `export QX_TEST_...` lines
#                        to <dir>/env. Progress and errors go to stderr.
#   <name> stop <dir>    stops that server (no error when it is not running).
# Servers never run as root: when the scripts run as root they start them as the unprivileged
# user $QX_SERVICE_USER (created on demand).

set -euo pipefail

QX_SERVICE_USER=${QX_SERVICE_USER:-qxtest}
# Seconds a server may take to become ready.
QX_SERVICE_TIMEOUT=${QX_SERVICE_TIMEOUT:-60}

qx_say() { printf '%s\n' "$*" >&2; }

qx_die() {
    printf 'error: %s\n' "$*" >&2
    exit 1
}

# qx_log_tail <file>: the last lines of a server log, for error messages.
qx_log_tail() {
    if [[ -s $1 ]]; then
        printf -- '--- last lines of %s ---\n' "$1" >&2
        tail -n 30 "$1" >&2
        printf -- '---\n' >&2
    fi
}

# qx_fail <log> <message>: reports a failed start with the server's log tail and exits.
qx_fail() {
    qx_log_tail "$1"
    qx_die "$2"
}

qx_is_root() { [[ $(id -u) -eq 0 ]]; }

# The user the servers run as: $QX_SERVICE_USER under root, else the calling user.
qx_run_user() {
    if qx_is_root; then
        if ! id -u "$QX_SERVICE_USER" >/dev/null 2>&1; then
            useradd --system --user-group --no-create-home --home-dir /nonexistent \
                --shell /usr/sbin/nologin "$QX_SERVICE_USER" \
                || qx_die "cannot create the service user $QX_SERVICE_USER"
        fi
        printf '%s\n' "$QX_SERVICE_USER"
    else
        id -un
    fi
}

# qx_as_run_user <command...>: runs the command as the service user. setpriv execs in place.
qx_as_run_user() {
    local prefix=()
    if qx_is_root; then
        local user
        user=$(qx_run_user)
        prefix=(setpriv --reuid="$user" --regid="$user" --init-groups --)
    fi
    "${prefix[@]}" "$@"
}

# qx_spawn_as_run_user <log> <command...>: starts a server in the background as the service user,
# stdout and stderr to the log, and sets QX_SPAWNED_PID to the server's own pid.
qx_spawn_as_run_user() {
    local log=$1
    shift
    local prefix=()
    if qx_is_root; then
        local user
        user=$(qx_run_user)
        prefix=(setpriv --reuid="$user" --regid="$user" --init-groups --)
    fi
    "${prefix[@]}" "$@" </dev/null >>"$log" 2>&1 &
    QX_SPAWNED_PID=$!
}

# qx_make_service_dir <dir> <name>: creates <dir>/<name>/ owned by the service user (0700) and
# prints its path. Fails when the service was already started in <dir>.
qx_make_service_dir() {
    local dir=$1 name=$2 user
    [[ -d $dir ]] || qx_die "$name: folder $dir does not exist"
    [[ ! -e $dir/$name ]] || qx_die "$name: already started in $dir (remove $dir/$name first)"
    user=$(qx_run_user)
    # The service user must be able to reach its own folder below the caller's temp folder.
    if qx_is_root; then chmod o+x "$dir"; fi
    mkdir -m 0700 "$dir/$name"
    if qx_is_root; then chown "$user:" "$dir/$name"; fi
    printf '%s/%s\n' "$(cd "$dir" && pwd -P)" "$name"
}

# qx_port_in_use <port>: true when any local TCP socket (IPv4 or IPv6) already uses the port.
qx_port_in_use() {
    local hex
    hex=$(printf ':%04X' "$1")
    awk -v p="$hex" 'FNR > 1 && substr($2, length($2) - 4) == p { found = 1 } END { exit !found }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# qx_pid_listens <pid> <port>: true when the process itself holds a listening socket on the port
# (not merely some other process that won the race for it).
qx_pid_listens() {
    local pid=$1 hex inode
    hex=$(printf ':%04X' "$2")
    for inode in $(awk -v p="$hex" 'FNR > 1 && $4 == "0A" && substr($2, length($2) - 4) == p { print $10 }' \
        /proc/net/tcp /proc/net/tcp6 2>/dev/null); do
        if find "/proc/$pid/fd" -maxdepth 1 -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
            return 0
        fi
    done
    return 1
}

# qx_free_port: a TCP port in 20000..59999 that nothing uses now. Another process may still take
# it before the server binds, so callers retry the start with a new port when the bind fails.
qx_free_port() {
    local i port
    for ((i = 0; i < 200; i++)); do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        if ! qx_port_in_use "$port"; then
            printf '%s\n' "$port"
            return 0
        fi
    done
    qx_die "no free TCP port found"
}

# A password for one run of the services: 24 hex digits from the kernel's random source.
qx_random_password() {
    od -An -N12 -tx1 /dev/urandom | tr -d ' \n'
}

# qx_wait_ready <pid> <log> <what> <check command...>: polls the check until it succeeds. Fails
# with the log tail when the server process ends first (return 2: the caller may retry, e.g. after
# a lost race for the port) or when the timeout passes (exit).
qx_wait_ready() {
    local pid=$1 log=$2 what=$3
    shift 3
    local deadline=$((SECONDS + QX_SERVICE_TIMEOUT))
    while ((SECONDS < deadline)); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            return 2
        fi
        sleep 0.2
    done
    qx_fail "$log" "$what did not become ready within $QX_SERVICE_TIMEOUT s"
}

# qx_stop_pid <pid> <signal> <what>: sends the signal and waits for the process to end; after the
# timeout it is killed.
qx_stop_pid() {
    local pid=$1 signal=$2 what=$3
    kill -0 "$pid" 2>/dev/null || return 0
    kill "-$signal" "$pid" 2>/dev/null || return 0
    local deadline=$((SECONDS + QX_SERVICE_TIMEOUT))
    while kill -0 "$pid" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            qx_say "$what did not stop within $QX_SERVICE_TIMEOUT s; killing it"
            kill -KILL "$pid" 2>/dev/null || true
            break
        fi
        sleep 0.2
    done
}

# qx_pid_file_stop <pidfile> <signal> <what>
qx_pid_file_stop() {
    local pid
    [[ -s $1 ]] || return 0
    pid=$(head -n 1 "$1")
    [[ $pid =~ ^[0-9]+$ ]] || return 0
    qx_stop_pid "$pid" "$2" "$3"
}

# qx_export <dir> <NAME> <value>: appends `export NAME=value` (quoted for the shell) to <dir>/env.
qx_export() {
    local file=$1/env
    [[ -e $file ]] || (umask 077 && : >"$file")
    printf 'export %s=%q\n' "$2" "$3" >>"$file"
}

# qx_make_test_certs <sd>: in <sd>/ssl a CA of this start (ca.crt) and a server certificate it
# signs (server.crt, server.key) for the name "localhost" only (no IP address), so a client that
# checks host names accepts "localhost" and refuses "127.0.0.1". Prints nothing; fails when openssl
# does.
qx_make_test_certs() {
    local ssl=$1/ssl
    mkdir -m 0700 "$ssl"
    # Chained: set -e does not hold inside a function called as a condition.
    (
        cd "$ssl" && umask 077 &&
            openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 7 \
                -subj "/CN=Quorlix test CA" -addext basicConstraints=critical,CA:TRUE \
                -addext keyUsage=critical,keyCertSign,cRLSign -keyout ca.key -out ca.crt &&
            openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
                -subj "/CN=localhost" -keyout server.key -out server.csr &&
            printf '%s\n' 'subjectAltName=DNS:localhost' 'basicConstraints=CA:FALSE' \
                'keyUsage=critical,digitalSignature' 'extendedKeyUsage=serverAuth' >server.ext &&
            openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 7 \
                -extfile server.ext -out server.crt &&
            # The CA's key is not needed again; clients read the CA certificate.
            rm -f ca.key ca.srl server.csr server.ext &&
            chmod 0644 ca.crt server.crt
    ) >"$1/openssl.log" 2>&1 || return 1
    if qx_is_root; then chown -R "$(qx_run_user):" "$ssl" || return 1; fi
}

# qx_main <name> "$@": dispatches start/stop to the script's qx_start/qx_stop.
qx_main() {
    local name=$1
    shift
    if [[ $# -ne 2 || ($1 != start && $1 != stop) ]]; then
        qx_say "usage: $name start|stop <folder>"
        exit 2
    fi
    case $1 in
        start) qx_start "$2" ;;
        stop) qx_stop "$2" ;;
    esac
}

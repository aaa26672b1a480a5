# SPDX-License-Identifier: GPL-2.0-or-later
# Checks shared by the shell-level tests (sourced, not run): a failed check
# is reported and remembered in $fail, and the test goes on.
fail=0
# Ends the test as skipped (exit 77) when what it needs is missing; as
# failed when $skip_fails is set (the steps of CI that must run set it from
# their PALLO_*_REQUIRED variable).
skip() {
    if [ -n "${skip_fails:-}" ]; then
        echo "FAIL: $1"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}
check() {  # what, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "  expected: $2"
        echo "  actual:   $3"
        fail=1
    fi
}

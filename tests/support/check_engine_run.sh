# Shared by the end-to-end runners: compares one engine run with what it
# must give. Source it, then:
#   check_engine_run EXPECTED_OUTPUT WORK_FOLDER CODE EXPECTED_CODE
# where WORK_FOLDER holds the run's stdout.txt and stderr.txt. Prints a diff
# and standard error on failure; returns 0 when output and code match.
check_engine_run() {
  local expected=$1 work=$2 code=$3 expected_code=$4
  local failed=0
  if ! cmp -s "$expected" "$work/stdout.txt"; then
    echo "Standard output differs from $(basename "$expected"):"
    diff -u "$expected" "$work/stdout.txt"
    failed=1
  fi
  if [ "$code" != "$expected_code" ]; then
    echo "Exit code $code, expected $expected_code"
    failed=1
  fi
  if [ "$failed" != 0 ] && [ -s "$work/stderr.txt" ]; then
    echo "Standard error:"
    cat "$work/stderr.txt"
  fi
  return "$failed"
}

#!/usr/bin/env bash
# Parses the SQL Server script and every statement the program can send (collected by
# tsql_collect) with sqlfluff, dialect T-SQL, in one run; fails on any it cannot parse.
#
#     tsql_parse.sh COLLECTOR MSSQL_SCRIPT            # 0 when everything parses
#     tsql_parse.sh COLLECTOR MSSQL_SCRIPT --broken   # 0 when a broken statement is caught
set -euo pipefail
collector=$1
script=$2
broken=${3:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$collector" "$work/statements.sql" $broken
# The proof that a broken statement is caught needs only the statements.
[[ -n "$broken" ]] || cp "$script" "$work/mssql.sql"
cd "$work"
set +e
sqlfluff parse --dialect tsql --templater raw --ignore-local-config . > parse.txt 2>&1
status=$?
set -e
# The sections it could not parse, with the statement they are in.
grep -B2 -A2 "PRS" parse.txt || true

if [[ -n "$broken" ]]; then
  if [[ $status -ne 0 ]] && grep -q "unparsable" parse.txt && grep -q "FROM WHERE" parse.txt; then
    echo "sqlfluff rejects the broken statement, as it must"
    exit 0
  fi
  echo "sqlfluff did not reject the broken statement (status $status)"
  tail -20 parse.txt
  exit 1
fi
if [[ $status -ne 0 ]]; then
  tail -5 parse.txt
  exit 1
fi
echo "sqlfluff parses $(grep -c '^GO$' statements.sql) statements and mssql.sql"

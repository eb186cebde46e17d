# bash completion for velmorax.
# The document comes first: files named *.TXT or *.DOC in any letter case and folders, or every
# file when none of those matches; - reads it from standard input. The options follow it; --help
# and --version stand alone.
_velmorax() {
  local cur=${COMP_WORDS[COMP_CWORD]} name
  COMPREPLY=()
  if ((COMP_CWORD > 1)); then
    mapfile -t COMPREPLY < <(compgen -W '-Q -L -B -W' -- "$cur")
    # -L takes its line number joined to it.
    [[ ${COMPREPLY[*]} == -L ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '- --help --version' -- "$cur")
    return 0
  fi
  # Outside an interactive completion (a test calling this function) compopt has nothing to set.
  compopt -o filenames 2>/dev/null
  while IFS= read -r name; do
    [[ -d $name || ${name,,} == *.txt || ${name,,} == *.doc ]] && COMPREPLY+=("$name")
  done < <(compgen -f -- "$cur")
  ((${#COMPREPLY[@]})) || mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  return 0
}
complete -F _velmorax velmorax

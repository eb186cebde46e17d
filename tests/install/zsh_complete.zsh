# Completes a command line in an interactive zsh, as a Tab there does, and prints each offer on
# a line of its own. Usage: zsh -f zsh_complete.zsh FUNCTION_DIR 'WORDS TYPED'
setopt extended_glob
zmodload zsh/zpty
# Under load the shell now and then drops the keys typed ahead of its prompt, and offers
# nothing: such a run is tried again, up to three times.
typeset -a offers
for attempt in 1 2 3; do
  zpty shell TERM=dumb zsh -f -i
  zpty -w shell "PS1=''; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
  # Every match added for display also goes to the terminal, marked. Calls that only compute a
  # list (-O, -A, -D) add nothing and are passed through.
  zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a hits; builtin compadd -A hits "$@"; print -rl -- "<offer>"${^hits}; builtin compadd "$@"
  }'
  zpty -w shell "bindkey '^I' complete-word; print '<ready>'"
  zpty -r -m shell line '*<ready>*' >/dev/null
  # Keys are read in order: the completion has run by the time the line is cleared for the end mark.
  zpty -n -w shell "$2"$'\t\C-u'"print '<end>'"$'\n'
  out=
  while zpty -r shell line; do
    out+=${line//$'\r'}
    [[ $line == '<end>'* ]] && break
  done
  zpty -d shell
  # The first offer follows the typed line. The shell's echo of the compadd definition above, when
  # it comes late, holds the mark too, quoted.
  for line in ${(M)${(f)out}:#*'<offer>'*}; do
    [[ $line == *'"<offer>"'* ]] || offers+=(${line##*'<offer>'})
  done
  (( ${#offers} )) && break
done
print -rl -- $offers

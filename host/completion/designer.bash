# Bash completion for `designer`: its commands and options, form and package files, and the
# names of classes, components, properties and values as the designer itself gives them
# (`designer classes`, `designer props CLASS [--values]`, `designer show FORM`), from the
# packages the line names.

# The designer and the --package options already on the line, for asking the designer itself.
_designer_ask() {
  local i packages=()
  for ((i = 2; i < ${#COMP_WORDS[@]}; i++)); do
    if [[ ${COMP_WORDS[i]} == --package && $((i + 1)) -lt ${#COMP_WORDS[@]} ]]; then
      packages+=(--package "${COMP_WORDS[i + 1]}")
    fi
  done
  "${COMP_WORDS[0]}" "$@" "${packages[@]}" 2>/dev/null
}

# The lines of the standard input that start with the word, case aside, as names compare.
_designer_starting() {
  awk -v word="$1" 'index(tolower($0), tolower(word)) == 1'
}

# The registered classes; with `palette`, only those on the palette.
_designer_classes() {
  _designer_ask classes | awk -v only="$1" 'NR > 1 && (only != "palette" || $2 != "-") { print $1 }'
}

# The names a property's value may be given by (True, False, colours, cursors, an enumeration's
# elements), as the designer lists them.
_designer_values() {  # CLASS PROPERTY
  _designer_ask props "$1" --values |
    awk -v p="$2" 'tolower($1) == tolower(p) { for (i = 2; i <= NF; i++) print $i }'
}

# The word the cursor is in as the user typed it: bash cuts words at `=` and `:` too, so that
# `Font.Color=cl` reaches a completion as three words.
_designer_word() {
  local line=${COMP_LINE:0:COMP_POINT}
  printf '%s' "${line##*[[:space:]]}"
}

# The property names of a class, the font's parts by their dotted names.
_designer_props() {
  _designer_ask props "$1" | awk '$1 ~ /^[A-Za-z_][A-Za-z0-9_.]*$/ && $1 != "property" && NF > 1 { print $1 }'
}

# "Name Class" for the form and each component of a form file.
_designer_components() {
  _designer_ask show "$1" | tr -d '\r' | sed -n 's/^ *object \([A-Za-z0-9_]*\): \([A-Za-z0-9_]*\)$/\1 \2/p'
}

# Component.Property of the form's components, with `suffix` after each property.
_designer_component_props() {
  local form=$1 cur=$2 suffix=$3 name class
  if [[ $cur != *.* ]]; then
    COMPREPLY=($(_designer_components "$form" | cut -d' ' -f1 | _designer_starting "$cur" |
      sed 's/$/./'))
    compopt -o nospace 2>/dev/null
    return
  fi
  name=${cur%%.*}
  class=$(_designer_components "$form" | awk -v n="$name" 'tolower($1) == tolower(n) { print $2 }')
  [[ -n $class ]] || return
  COMPREPLY=($(_designer_props "$class" | _designer_starting "${cur#*.}" |
    sed "s/^/$name./; s/\$/$suffix/"))
  [[ -z $suffix ]] || compopt -o nospace 2>/dev/null
}

# Completes the word as typed, then gives bash each completion less what bash keeps of the
# word before its own last piece, so that nothing typed is ever replaced.
_designer() {
  local piece=${COMP_WORDS[COMP_CWORD]} cur
  cur=$(_designer_word)
  [[ -n $cur && $cur == *"$piece" ]] || cur=$piece
  _designer_complete "$cur"
  local kept=$((${#cur} - ${#piece})) i
  if ((kept > 0)); then
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${COMPREPLY[i]:kept}; done
  fi
}

_designer_complete() {
  local cur=$1 prev=${COMP_WORDS[COMP_CWORD - 1]}
  local commands="new add remove set unset show render run edit classes props palette inspect help"
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
    return
  fi
  local command=${COMP_WORDS[1]}
  case $prev in
    --package) COMPREPLY=($(compgen -f -X '!*.dpl' -- "$cur") $(compgen -d -- "$cur")); return ;;
    --bitmap) COMPREPLY=($(compgen -d -- "$cur")); return ;;
  esac
  if [[ $cur == -* ]]; then
    local options="--help"
    case $command in
      palette) options+=" --bitmap" ;;
      inspect) options+=" --all" ;;
      help) ;;
      *) options+=" --package" ;;
    esac
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  # The operands before this one, options and their values left out.
  local i operands=()
  for ((i = 2; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --package | --bitmap) ((i++)) ;;
      -* | = | :) ;;
      *) operands+=("${COMP_WORDS[i]}") ;;
    esac
  done
  local forms
  forms=$(compgen -f -X '!*.dfm' -- "$cur"; compgen -d -- "$cur")
  case $command in
    help) ((${#operands[@]} == 0)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")) ;;
    new | show | render | run | edit) ((${#operands[@]} == 0)) && COMPREPLY=($forms) ;;
    palette | inspect)
      ((${#operands[@]} == 0)) && COMPREPLY=($(compgen -f -X '!*.dpl' -- "$cur") $(compgen -d -- "$cur")) ;;
    props) ((${#operands[@]} == 0)) && COMPREPLY=($(_designer_classes | _designer_starting "$cur")) ;;
    set | unset | remove)
      if ((${#operands[@]} == 0)); then
        COMPREPLY=($forms)
      elif [[ $command == remove ]]; then
        COMPREPLY=($(_designer_components "${operands[0]}" | sed 1d | cut -d' ' -f1 |
          _designer_starting "$cur"))
      elif [[ $command == set && $cur == *.*=* ]]; then
        local path=${cur%%=*} name class
        name=${path%%.*}
        class=$(_designer_components "${operands[0]}" |
          awk -v n="$name" 'tolower($1) == tolower(n) { print $2 }')
        [[ -n $class ]] && COMPREPLY=($(_designer_values "$class" "${path#*.}" |
          _designer_starting "${cur#*=}" | sed "s/^/$path=/"))
      else
        _designer_component_props "${operands[0]}" "$cur" "$([[ $command == set ]] && echo =)"
      fi
      ;;
    add)
      case ${#operands[@]} in
        0) COMPREPLY=($forms) ;;
        1) COMPREPLY=($(_designer_classes palette | _designer_starting "$cur")) ;;
        *)
          if [[ $cur == *=* ]]; then
            local path=${cur%%=*}
            COMPREPLY=($(_designer_values "${operands[1]}" "$path" |
              _designer_starting "${cur#*=}" | sed "s/^/$path=/"))
          else
            COMPREPLY=($(_designer_props "${operands[1]}" | _designer_starting "$cur" | sed 's/$/=/'))
            compopt -o nospace 2>/dev/null
          fi
          ;;
      esac
      ;;
  esac
}
complete -F _designer designer

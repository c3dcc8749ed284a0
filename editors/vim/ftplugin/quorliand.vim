" quorliand texts: comments run from == to the end of the line, and a text
" ends with a line end (a last line that is a comment needs one).
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
setlocal commentstring===\ %s comments=:==
setlocal iskeyword=@,48-57,_,39
setlocal fixendofline endofline
let b:undo_ftplugin = 'setlocal commentstring< comments< iskeyword< fixendofline< endofline<'

" quorliand texts: *.quor, and a file whose first line begins with environ
" or with a comment followed by such a line.
autocmd BufRead,BufNewFile *.quor setfiletype quorliand
autocmd BufRead,BufNewFile * if &filetype ==# '' && getline(1) =~# '^\s*environ\>' | setfiletype quorliand | endif

" Vim syntax file for quorliand texts.
if exists('b:current_syntax')
  finish
endif

syn case match
syn iskeyword @,48-57,_,39

syn keyword quorSection environ begin
syn keyword quorReasoning proof now end let assume thus consider such that
syn keyword quorDeclaration given reserve be being
syn keyword quorOperator for holds st ex not or implies iff
syn keyword quorConstant contradiction thesis
" and is no operator: conjunction is written &
syn keyword quorError and

syn match quorPunct "[;,]"
syn match quorOperatorSign "&\|<>\|="
" lines a listing adds, and comments (after "=", which they begin with: of
" two matches at one place the later one is taken)
syn match quorListing "^\(!!\|\*\*\).*$"
syn match quorComment "==.*$" contains=@Spell
" a label before ':' (not the ':' of nothing else: the language has no other)
syn match quorLabel "\<[A-Za-z0-9_]\+'*\ze\s*:"
" the labels of a justification, over its lines up to ';' or a keyword
syn region quorJustified matchgroup=quorJustification start="\<by\>" end="\ze\(;\|\<\(end\|proof\|now\|begin\|environ\)\>\)" contains=quorLabelRef,quorPrevious,quorComment,quorPunct keepend
syn match quorLabelRef "\<[A-Za-z0-9_]\+'*" contained
syn match quorPrevious "\<_PREVIOUS\>"
" a predicate: the name before its argument brackets
syn match quorPredicate "\<[A-Za-z0-9_]\+'*\ze\s*\["
" a type: the name after be, being, or the for of a reserve
syn match quorType "\%(\<\%(be\|being\)\s\+\)\@<=[A-Za-z0-9_]\+'*"
syn region quorReserve matchgroup=quorDeclaration start="\<reserve\>" end=";\|\ze\<\(begin\|given\|reserve\)\>" contains=quorReserveType,quorComment,quorPunct
syn match quorReserveType "\<for\>\s\+\zs[A-Za-z0-9_]\+'*" contained

hi def link quorListing Comment
hi def link quorComment Comment
hi def link quorSection PreProc
hi def link quorReasoning Statement
hi def link quorDeclaration StorageClass
hi def link quorOperator Operator
hi def link quorOperatorSign Operator
hi def link quorConstant Constant
hi def link quorJustification Keyword
hi def link quorError Error
hi def link quorPunct Delimiter
hi def link quorLabel Label
hi def link quorLabelRef Identifier
hi def link quorPrevious Special
hi def link quorPredicate Function
hi def link quorType Type
hi def link quorReserveType Type

syn sync fromstart

let b:current_syntax = 'quorliand'

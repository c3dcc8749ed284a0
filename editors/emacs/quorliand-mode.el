;;; quorliand-mode.el --- Major mode for quorliand texts -*- lexical-binding: t -*-

;; Version: 2.2
;; Package-Requires: ((emacs "27.1"))
;; Keywords: languages
;; SPDX-License-Identifier: MIT

;;; Commentary:

;; Font-lock for quorliand texts (*.quor), comments from "==" to the end
;; of the line, indentation of reasonings, and the language server:
;; eglot starts "quorliand --lsp" for these buffers, and its diagnostics
;; come through flymake.  A text must end with a line end (a last line
;; that is a comment needs one), so `require-final-newline' is on.
;;
;;   (require 'quorliand-mode)   ; with this directory in `load-path'
;;   (add-hook 'quorliand-mode-hook #'eglot-ensure)

;;; Code:

(defgroup quorliand nil
  "Editing quorliand texts."
  :group 'languages)

(defcustom quorliand-program "quorliand"
  "The quorliand program; the language server is run as PROGRAM --lsp."
  :type 'string)

(defcustom quorliand-indent-offset 2
  "Columns by which the steps of a reasoning are indented."
  :type 'integer)

(defconst quorliand--keywords
  '("environ" "begin" "proof" "now" "end" "let" "assume" "thus" "consider"
    "such" "that" "given" "reserve" "be" "being" "for" "holds" "st" "ex" "not"
    "or" "implies" "iff" "by" "contradiction" "thesis"))

(defconst quorliand--name "[A-Za-z0-9_]+'*")

(defconst quorliand-font-lock-keywords
  `(("^\\(?:!!\\|\\*\\*\\).*$" . font-lock-comment-face)
    (,(concat "\\_<\\(" quorliand--name "\\)[ \t]*:") 1 font-lock-constant-face)
    (,(concat "\\_<\\(?:be\\|being\\)[ \t]+\\(" quorliand--name "\\)") 1 font-lock-type-face)
    (,(concat "\\_<reserve\\_>[^;]*?\\_<for\\_>[ \t]+\\(" quorliand--name "\\)") 1 font-lock-type-face)
    (,(concat "\\(" quorliand--name "\\)[ \t]*\\[") 1 font-lock-function-name-face)
    ("\\_<and\\_>" . font-lock-warning-face)
    ("\\_<_PREVIOUS\\_>" . font-lock-builtin-face)
    (,(regexp-opt '("contradiction" "thesis") 'symbols) . font-lock-constant-face)
    (,(regexp-opt quorliand--keywords 'symbols) . font-lock-keyword-face)
    ("&\\|<>\\|=" . font-lock-builtin-face))
  "What quorliand mode highlights.")

(defvar quorliand-mode-syntax-table
  (let ((table (make-syntax-table)))
    (modify-syntax-entry ?_ "_" table)
    (modify-syntax-entry ?' "_" table)
    (modify-syntax-entry ?\[ "(]" table)
    (modify-syntax-entry ?\] ")[" table)
    (modify-syntax-entry ?= ". 12" table)
    (modify-syntax-entry ?\n ">" table)
    table)
  "Syntax table of quorliand mode: \"==\" begins a comment.")

(defun quorliand--depth-before (pos)
  "The number of reasonings open before POS (proof and now less end)."
  (save-excursion
    (let ((depth 0))
      (goto-char (point-min))
      (while (re-search-forward "\\_<\\(proof\\|now\\|end\\|begin\\|environ\\)\\_>" pos t)
        (unless (nth 4 (save-excursion (syntax-ppss)))
          (pcase (match-string 1)
            ((or "proof" "now") (setq depth (1+ depth)))
            ("end" (setq depth (max 0 (1- depth)))))))
      depth)))

(defun quorliand-indent-line ()
  "Indent the line by the reasonings open before it."
  (interactive)
  (let* ((bol (line-beginning-position))
         (depth (quorliand--depth-before bol))
         (top (save-excursion
                (back-to-indentation)
                (looking-at "\\_<\\(environ\\|begin\\)\\_>")))
         (closing (save-excursion
                    (back-to-indentation)
                    (looking-at "\\_<end\\_>")))
         (level (cond (top 0)
                      (t (+ 1 (if closing (max 0 (1- depth)) depth))))))
    (indent-line-to (* level quorliand-indent-offset))))

;;;###autoload
(define-derived-mode quorliand-mode prog-mode "quorliand"
  "Major mode for quorliand texts."
  (setq-local comment-start "== ")
  (setq-local comment-start-skip "==+[ \t]*")
  (setq-local comment-end "")
  (setq-local font-lock-defaults '(quorliand-font-lock-keywords))
  (setq-local indent-line-function #'quorliand-indent-line)
  (setq-local require-final-newline t))

;;;###autoload
(add-to-list 'auto-mode-alist '("\\.quor\\'" . quorliand-mode))
;;;###autoload
(add-to-list 'magic-mode-alist '("\\`[ \t\n]*environ\\_>" . quorliand-mode))

(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  (add-to-list 'eglot-server-programs
               `(quorliand-mode . (,quorliand-program "--lsp"))))

(provide 'quorliand-mode)
;;; quorliand-mode.el ends here

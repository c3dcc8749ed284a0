;;; mode.el --- quorliand-mode and the language server in Emacs, in batch -*- lexical-binding: t -*-
;;
;;   QUOR_BIN=build/quorliand QUOR_ROOT=. emacs --batch -l tests/emacs/mode.el
;;
;; Opens every example in quorliand-mode and checks its highlighting
;; (keywords, comments, labels, types, predicates); then starts eglot on a
;; text with a syntax error in the middle and goes through the server's
;; answers as eglot gets them: flymake's diagnostics past the error,
;; definition and references by xref, hover, the outline by imenu, quick
;; fixes and rename applied to the buffer, and the further requests.
;; Exits with status 0 when everything held, 1 otherwise.

(require 'package)
(package-initialize)
(require 'cl-lib)
(require 'eglot)
(require 'flymake)

(defvar quor-root (or (getenv "QUOR_ROOT") default-directory))
(defvar quor-bin (expand-file-name (or (getenv "QUOR_BIN") "build/quorliand") quor-root))
(setq quorliand-program quor-bin)
(load (expand-file-name "editors/emacs/quorliand-mode.el" quor-root) nil t)

(defvar quor-checks 0)
(defvar quor-failures 0)
(defun quor-check (ok what)
  (setq quor-checks (1+ quor-checks))
  (unless ok
    (setq quor-failures (1+ quor-failures))
    (message "FAIL: %s" what)))

(defun quor-face-at (pos)
  (let ((f (get-text-property pos 'face)))
    (if (listp f) (car f) f)))

;; ---- Highlighting of every example
(message "highlighting")
(dolist (file (directory-files (expand-file-name "examples" quor-root) t "\\.quor\\'"))
  (with-current-buffer (find-file-noselect file)
    (quor-check (eq major-mode 'quorliand-mode) (format "%s: quorliand-mode" file))
    (font-lock-ensure)
    (goto-char (point-min))
    (while (re-search-forward "\\_<\\(environ\\|begin\\|proof\\|now\\|end\\|let\\|assume\\|thus\\|given\\|reserve\\|holds\\|implies\\|by\\)\\_>" nil t)
      (let ((pos (match-beginning 0)))
        (unless (nth 4 (save-excursion (syntax-ppss pos)))
          (quor-check (eq (quor-face-at pos) 'font-lock-keyword-face)
                      (format "%s:%d: %s is a keyword" file (line-number-at-pos pos) (match-string 0))))))
    (goto-char (point-min))
    (while (search-forward "==" nil t)
      (quor-check (memq (quor-face-at (- (point) 1)) '(font-lock-comment-face font-lock-comment-delimiter-face))
                  (format "%s:%d: a comment" file (line-number-at-pos))))
    (goto-char (point-min))
    (while (re-search-forward "^[ \t]*\\([A-Za-z0-9_]+\\):" nil t)
      (unless (nth 4 (save-excursion (syntax-ppss (match-beginning 1))))
        (quor-check (eq (quor-face-at (match-beginning 1)) 'font-lock-constant-face)
                    (format "%s:%d: label %s" file (line-number-at-pos) (match-string 1)))))
    (goto-char (point-min))
    (while (re-search-forward "\\_<being[ \t]+\\([A-Za-z0-9_]+\\)" nil t)
      (unless (nth 4 (save-excursion (syntax-ppss (match-beginning 1))))
        (quor-check (eq (quor-face-at (match-beginning 1)) 'font-lock-type-face)
                    (format "%s:%d: type %s" file (line-number-at-pos) (match-string 1)))))
    (quor-check require-final-newline "a final newline")
    (kill-buffer)))

(message "eglot")
;; ---- The language server through eglot
(defvar quor-text
  (concat "environ\n"
          "  A1: for x being T holds P[x] & Q[x];\n"
          "  given a being T\n"
          "begin\n"
          "  P[a] and Q[a] by A1;\n"
          "  T1: for y being T holds Q[y]\n"
          "  proof\n"
          "    let z be T;\n"
          "    thus Q[z] by A1\n"
          "  end;\n"
          "  Q[a] by T1;\n"
          "  R[a] by T2\n"))

(setq eglot-confirm-server-initiated-edits nil)
(setq eglot-sync-connect 10)
(defvar quor-dir (make-temp-file "quor-emacs" t))
(defvar quor-file (expand-file-name "middle.quor" quor-dir))
(with-temp-file quor-file (insert quor-text))

(defun quor-wait (pred seconds)
  (let ((end (+ (float-time) seconds)))
    (while (and (not (funcall pred)) (< (float-time) end))
      (accept-process-output nil 0.05)
      (sit-for 0))
    (funcall pred)))

(defun quor-pos (needle &optional nth delta)
  (save-excursion
    (goto-char (point-min))
    (search-forward needle nil nil (or nth 1))
    (+ (match-beginning 0) (or delta 0))))

(defun quor-request (method params)
  (eglot--signal-textDocument/didChange) ; what eglot sends when idle
  (jsonrpc-request (eglot--current-server-or-lose) method params))

(defun quor-diagnostics ()
  "Flymake's diagnostics, once the changes are sent and flymake has run."
  (eglot--signal-textDocument/didChange)
  (flymake-start)
  (flymake-diagnostics))

(defun quor-at (pos)
  (list :textDocument (eglot--TextDocumentIdentifier) :position (eglot--pos-to-lsp-position pos)))

;; the text's directory is its project; eglot is started as eglot-ensure
;; would start it once the buffer is shown, which batch never does
(add-hook 'project-find-functions (lambda (_dir) (cons 'transient quor-dir)))
(with-current-buffer (find-file-noselect quor-file)
  (eglot '(quorliand-mode) (project-current) 'eglot-lsp-server (list quor-bin "--lsp") "quorliand")
  (quor-check (quor-wait (lambda () (eglot-current-server)) 20) "eglot connects")
  (quor-check (quor-wait (lambda () (>= (length (quor-diagnostics)) 2)) 20)
              (format "flymake shows the errors past the syntax error: %S" (flymake-diagnostics)))
  (let ((lines (sort (mapcar (lambda (d) (line-number-at-pos (flymake-diagnostic-beg d))) (flymake-diagnostics)) #'<)))
    (quor-check (equal lines '(5 12)) (format "the syntax error and the undeclared T2: lines %S" lines)))
  ;; definition and references past the error, by xref
  (goto-char (quor-pos "T1" 2))
  (eglot--signal-textDocument/didChange)
  (let* ((defs (xref-backend-definitions 'eglot (xref-backend-identifier-at-point 'eglot)))
         (loc (and defs (xref-item-location (car defs)))))
    (quor-check (and loc (= (xref-location-line loc) 6)) (format "definition of T1: line 6, %S" defs)))
  (let ((refs (quor-request :textDocument/references
                            (append (quor-at (quor-pos "T1")) (list :context (list :includeDeclaration t))))))
    (quor-check (= (length refs) 2) (format "references of T1: %S" refs)))
  ;; hover: the thesis in the proof after the error
  (let* ((h (quor-request :textDocument/hover (quor-at (quor-pos "thus"))))
         (v (plist-get (plist-get h :contents) :value)))
    (quor-check (and v (string-match-p "thesis" v) (string-match-p "Q\\[z\\]" v)) (format "hover: %S" v)))
  ;; the outline, by imenu
  (let ((index (funcall imenu-create-index-function)))
    (quor-check (and (assoc "Namespace" index) (assoc "Variable" index)) (format "imenu: %S" index)))
  ;; inlay hints
  (let ((hints (quor-request :textDocument/inlayHint
                             (list :textDocument (eglot--TextDocumentIdentifier)
                                   :range (list :start (eglot--pos-to-lsp-position (point-min))
                                                :end (eglot--pos-to-lsp-position (point-max)))))))
    (quor-check (cl-some (lambda (h) (string-match-p "thesis: Q\\[z\\]" (plist-get h :label))) hints)
                (format "inlay hints: %S" hints)))
  ;; quick fix: & for and, applied as eglot applies it
  (let* ((pos (quor-pos "and"))
         (actions (quor-request :textDocument/codeAction
                                (list :textDocument (eglot--TextDocumentIdentifier)
                                      :range (list :start (eglot--pos-to-lsp-position pos) :end (eglot--pos-to-lsp-position pos))
                                      :context (list :diagnostics []))))
         (fix (and (> (length actions) 0) (aref actions 0))))
    (quor-check fix "a quick fix for and")
    (when fix
      (eglot--apply-workspace-edit (plist-get fix :edit))
      (quor-check (string-match-p "P\\[a\\] & Q\\[a\\] by A1;" (buffer-string)) "the fix applied")
      (quor-check (quor-wait (lambda () (= (length (quor-diagnostics)) 1)) 20)
                  (format "and the syntax error gone: %S" (flymake-diagnostics)))))
  ;; rename T1 to Lemma
  (goto-char (quor-pos "T1"))
  (eglot-rename "Lemma")
  (quor-check (and (string-match-p "Lemma: for y" (buffer-string)) (string-match-p "by Lemma;" (buffer-string))
                   (not (string-match-p "T1" (buffer-string))))
              "rename: every T1")
  ;; the further requests
  (quor-check (> (length (quor-request :textDocument/documentHighlight (quor-at (quor-pos "Lemma")))) 1) "highlights")
  (quor-check (> (length (quor-request :textDocument/foldingRange (list :textDocument (eglot--TextDocumentIdentifier)))) 1) "folding")
  (quor-check (plist-get (aref (quor-request :textDocument/selectionRange
                                             (list :textDocument (eglot--TextDocumentIdentifier)
                                                   :positions (vector (eglot--pos-to-lsp-position (quor-pos "A1" 2)))))
                               0)
                         :parent)
              "selection ranges")
  (let ((tokens (quor-request :textDocument/semanticTokens/full (list :textDocument (eglot--TextDocumentIdentifier)))))
    (quor-check (> (length (plist-get tokens :data)) 50) "semantic tokens"))
  (quor-check (> (length (quor-request :workspace/symbol (list :query "Lemma"))) 0) "workspace symbols")
  (let ((pulled (quor-request :textDocument/diagnostic (list :textDocument (eglot--TextDocumentIdentifier)))))
    (quor-check (equal (plist-get pulled :kind) "full") "pulled diagnostics"))
  (let ((server (eglot-current-server)))
    (set-buffer-modified-p nil)
    (eglot-shutdown server)))

(delete-directory quor-dir t)
(message "%d checks, %d failed" quor-checks quor-failures)
(kill-emacs (if (and (> quor-checks 0) (= quor-failures 0)) 0 1))

;; Writes the full-context labels (HTS_TTS_ENG layout) of each sentence
;; of sentences.txt, as festival's front end with the slt HTS voice
;; analyses it, into labels/NN.lab. Run by make_labels.sh.

(voice_cmu_us_slt_arctic_hts)

(define (text v)
  (if (number? v) (format nil "%d" v) (format nil "%s" v)))

;; A segment feature as text, "x" when the item is missing.
(define (feat s path)
  (let ((v (item.feat s path)))
    (if (or (equal? v 0) (equal? v "0")) "x" (text v))))

;; A count or flag as text; festival gives 0 for a missing item.
(define (num s path) (text (item.feat s path)))
(define (num1 s path) (text (+ 1 (item.feat s path))))

(define syl "R:SylStructure.parent.")
(define word "R:SylStructure.parent.parent.")
(define phrase "R:SylStructure.parent.parent.R:Phrase.parent.")

(define (silence? s) (string-equal (item.name s) "pau"))

(define (join parts)
  (if (null? parts) "" (string-append (car parts) (join (cdr parts)))))

(define (segment-label s)
  (let ((pau (silence? s)))
    (join
     (list
      (feat s "p.p.name") "^" (feat s "p.name") "-" (item.name s) "+"
      (feat s "n.name") "=" (feat s "n.n.name")
      "@" (if pau "x" (num1 s "pos_in_syl"))
      "_" (if pau "x" (text (- (item.feat s (string-append syl "syl_numphones"))
                              (item.feat s "pos_in_syl"))))
      "/A:" (num s (string-append syl "R:Syllable.p.stress"))
      "_" (num s (string-append syl "R:Syllable.p.accented"))
      "_" (num s (string-append syl "R:Syllable.p.syl_numphones"))
      "/B:" (if pau "x" (num s (string-append syl "stress")))
      "-" (if pau "x" (num s (string-append syl "accented")))
      "-" (if pau "x" (num s (string-append syl "syl_numphones")))
      "@" (if pau "x" (num1 s (string-append syl "pos_in_word")))
      "-" (if pau "x" (text (- (item.feat s (string-append word "word_numsyls"))
                              (item.feat s (string-append syl "pos_in_word")))))
      "&" (if pau "x" (num1 s (string-append syl "syl_in")))
      "-" (if pau "x" (num1 s (string-append syl "syl_out")))
      "#" (if pau "x" (num1 s (string-append syl "ssyl_in")))
      "-" (if pau "x" (num1 s (string-append syl "ssyl_out")))
      "$" (if pau "x" (num1 s (string-append syl "asyl_in")))
      "-" (if pau "x" (num1 s (string-append syl "asyl_out")))
      "!" (if pau "x" (num s (string-append syl "lisp_distance_to_p_stress")))
      "-" (if pau "x" (num s (string-append syl "lisp_distance_to_n_stress")))
      ";" (if pau "x" (num s (string-append syl "lisp_distance_to_p_accent")))
      "-" (if pau "x" (num s (string-append syl "lisp_distance_to_n_accent")))
      "|" (if pau "x" (feat s (string-append syl "syl_vowel")))
      "/C:" (num s (string-append syl "R:Syllable.n.stress"))
      "+" (num s (string-append syl "R:Syllable.n.accented"))
      "+" (num s (string-append syl "R:Syllable.n.syl_numphones"))
      "/D:" (feat s (string-append word "R:Word.p.gpos"))
      "_" (num s (string-append word "R:Word.p.word_numsyls"))
      "/E:" (if pau "x" (feat s (string-append word "gpos")))
      "+" (if pau "x" (num s (string-append word "word_numsyls")))
      "@" (if pau "x" (num1 s (string-append word "pos_in_phrase")))
      "+" (if pau "x" (num1 s (string-append word "words_out")))
      "&" (if pau "x" (num1 s (string-append word "content_words_in")))
      "+" (if pau "x" (num1 s (string-append word "content_words_out")))
      "#" (if pau "x" (num s (string-append word "lisp_distance_to_p_content")))
      "+" (if pau "x" (num s (string-append word "lisp_distance_to_n_content")))
      "/F:" (feat s (string-append word "R:Word.n.gpos"))
      "_" (num s (string-append word "R:Word.n.word_numsyls"))
      "/G:" (num s (string-append phrase "p.lisp_num_syls_in_phrase"))
      "_" (num s (string-append phrase "p.lisp_num_words_in_phrase"))
      "/H:" (if pau "x"
                (num s (string-append phrase "lisp_num_syls_in_phrase")))
      "=" (if pau "x" (num s (string-append phrase "lisp_num_words_in_phrase")))
      "^" (if pau "x" (num1 s (string-append syl "sub_phrases")))
      "=" (if pau "x" (text (- (item.feat s "lisp_total_phrases")
                              (item.feat s (string-append syl "sub_phrases")))))
      "|" (if pau "x" "NONE")
      "/I:" (num s (string-append phrase "n.lisp_num_syls_in_phrase"))
      "=" (num s (string-append phrase "n.lisp_num_words_in_phrase"))
      "/J:" (num s "lisp_total_syls")
      "+" (num s "lisp_total_words")
      "-" (num s "lisp_total_phrases")))))

(define (write-labels sentence path)
  ;; Utterance quotes its arguments, so it is built from a list.
  (let ((utt (utt.synth (eval (list (quote Utterance) (quote Text) sentence))))
        (fd (fopen path "w")))
    (mapcar (lambda (s) (format fd "%s\n" (segment-label s)))
            (utt.relation.items utt 'Segment))
    (fclose fd)))

(define (read-lines fd)
  (let ((line (readfp fd)))
    (if (equal? line (eof-val)) nil (cons line (read-lines fd)))))

(let ((fd (fopen "sentences.txt" "r")) (n 1))
  (mapcar (lambda (sentence)
            (write-labels sentence (format nil "labels/%02d.lab" n))
            (set! n (+ n 1)))
          (read-lines fd))
  (fclose fd))

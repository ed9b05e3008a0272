#!/bin/sh
# Remakes labels/NN.lab, the full-context labels of sentences.txt, with
# Debian's festival and festvox-us-slt-hts (see labels.scm).
set -e
cd "$(dirname "$0")"
mkdir -p labels
festival -b labels.scm

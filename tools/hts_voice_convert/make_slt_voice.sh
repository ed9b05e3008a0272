#!/bin/sh
# Converts the HTS voice of Debian's festvox-us-slt-hts into DIR with
# CONVERTER (hts_voice_convert) and copies the .htsvoice beside it as
# slt.htsvoice for the peer comparison. Uses the installed package
# (scripts/setup.sh), else fetches it into DIR/package. Without either it
# says so and writes nothing: the tests that need the voice then skip.
#
#   make_slt_voice.sh CONVERTER DIR
set -e
converter=$1
dir=$2
hts=usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts
voice=/$hts/cmu_us_slt_arctic_hts.htsvoice
if [ ! -f "$voice" ]; then
  voice=$dir/package/root/$hts/cmu_us_slt_arctic_hts.htsvoice
  if [ ! -f "$voice" ] && ! (mkdir -p "$dir/package" && cd "$dir/package" &&
      apt-get download festvox-us-slt-hts &&
      dpkg-deb -x festvox-us-slt-hts_*_all.deb root); then
    echo "make_slt_voice: festvox-us-slt-hts not available, no voice made"
    exit 0
  fi
fi
mkdir -p "$dir"
"$converter" "$voice" "$dir" > /dev/null
cp "$voice" "$dir/slt.htsvoice"

#!/usr/bin/env bash
# The Snakemake workflow leaves the genome table and the gene tables of the
# one-command batch, byte for byte, on three small genomes cut from the
# example, and with a genome that fails ends as its fail_on_error setting
# says; and, with more options for every genome, every file of it.
# Exits 77 (skipped) when snakemake is not installed.
#
#   snakemake_test.sh QUORVANE_BINARY SOURCE_ROOT
set -euo pipefail
QUORVANE=$1
ROOT=$2
command -v snakemake >/dev/null || { echo "snakemake not found: skipped"; exit 77; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
mkdir genomes
# Three genomes of 150 genes each, the second gzip-compressed; the third
# also holds the example's ribosomal proteins, so that it gets a growth
# prediction.
gzip -dc "$ROOT/examples/ecoli_k12_cds.fna.gz" | awk '
    /^>/ { n++; ribosomal = /ribosomal subunit protein/ }
    n >= 1 && n <= 150 { print > "genomes/first.fna" }
    n > 150 && n <= 300 { print > "genomes/second.fasta" }
    (n > 300 && n <= 450) || ribosomal { print > "genomes/third.fna" }'
gzip genomes/second.fasta
printf '# three genomes\ngenomes/first.fna\n\ngenomes/second.fasta.gz\ngenomes/third.fna\n' >list.txt
cp "$ROOT/examples/ecoli_k12_ribosomal.fna" reference.fna

mkdir one
"$QUORVANE" -r reference.fna --query-list list.txt -o one -n batch --threads 2 --quiet

snakemake -s "$ROOT/workflow/Snakefile" --cores 2 --quiet \
    --config genomes=list.txt outdir=flow name=batch reference=reference.fna quorvane="$QUORVANE" \
    >snakemake.log 2>&1 || { cat snakemake.log; exit 1; }

status=0
for file in batch_Genomes.tsv first_Genes.tsv second_Genes.tsv third_Genes.tsv; do
    if ! cmp "one/$file" "flow/$file"; then
        echo "FAIL: flow/$file differs from the one-command run's"
        status=1
    fi
done
[ "$(wc -l <one/batch_Genomes.tsv)" = 4 ] || { echo "FAIL: the genome table has not 3 rows"; status=1; }
doubling=$(awk -F '\t' 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "doubling_time_h") c = i }
    $2 == "third" { print $c }' flow/batch_Genomes.tsv)
case $doubling in
    ''|NA) echo "FAIL: the third genome has no growth prediction in the workflow's table"; status=1 ;;
esac
extra=$(cd flow && ls -A | grep -vxE 'batch_Genomes.tsv|(first|second|third)_Genes.tsv|\.quorvane-genomes' || true)
[ -z "$extra" ] || { echo "FAIL: unexpected files in the workflow's folder: $extra"; status=1; }

# With each genome's other files and its codon tables, which the workflow
# learns of through --dry-run as of the rest: the same files, byte for byte.
# Both runs write to the folder "out" in turn, as the run summaries name it.
EXTRA="--genome-files --codon-usage --codon-counts"
# shellcheck disable=SC2086
"$QUORVANE" -r reference.fna --query-list list.txt -o out -n batch --threads 2 --quiet $EXTRA
mv out one-extra
snakemake -s "$ROOT/workflow/Snakefile" --cores 2 --quiet \
    --config genomes=list.txt outdir=out name=batch reference=reference.fna quorvane="$QUORVANE" extra="$EXTRA" \
    >snakemake-extra.log 2>&1 || { cat snakemake-extra.log; exit 1; }
one=$(cd one-extra && ls -A)
flow=$(cd out && ls -A | grep -vx '\.quorvane-genomes' || true)
if [ "$one" != "$flow" ]; then
    echo "FAIL: with $EXTRA the workflow wrote other files than the one-command run:"
    diff <(echo "$one") <(echo "$flow") || true
    status=1
fi
for file in $one; do
    cmp "one-extra/$file" "out/$file" || { echo "FAIL: out/$file differs with $EXTRA"; status=1; }
done
echo "$one" | grep -qx 'second_CodonCounts.tsv' || { echo "FAIL: no codon counts with $EXTRA"; status=1; }
echo "$one" | grep -qx 'third_ReferenceUsage.cut' || { echo "FAIL: no codon usage tables with $EXTRA"; status=1; }
echo "with $EXTRA: $(echo $one | wc -w) files compared"

[ "$status" = 0 ] && echo "workflow: same files as the one-command run"

# A genome that fails (protein): the one command exits 1, the workflow 0, or
# 1 with fail_on_error=true; every time the genome table is written and is
# the one command's.
printf '>p1\nMKLVEFIPQEEPLKKMLVEFIPQEEPLKK\n>p2\nMEEFFIIPPQQLLEEFFIIPPQQLL\n' >genomes/protein.fna
printf 'genomes/first.fna\ngenomes/protein.fna\n' >failing.txt
mkdir failing-one
one_status=0
"$QUORVANE" -r reference.fna --query-list failing.txt -o failing-one -n batch --threads 2 --quiet \
    2>/dev/null || one_status=$?
[ "$one_status" = 1 ] || { echo "FAIL: the one command exited $one_status with a failed genome, not 1"; status=1; }
for setting in default false true True; do
    options=()
    [ "$setting" = default ] || options=(fail_on_error="$setting")
    flow_status=0
    snakemake -s "$ROOT/workflow/Snakefile" --cores 2 --quiet \
        --config genomes=failing.txt outdir="failing-$setting" name=batch reference=reference.fna \
        quorvane="$QUORVANE" "${options[@]}" >"failing-$setting.log" 2>&1 || flow_status=$?
    case $setting in
        true|True) [ "$flow_status" != 0 ] || { echo "FAIL: fail_on_error=$setting: the workflow succeeded"; status=1; } ;;
        *) [ "$flow_status" = 0 ] || { cat "failing-$setting.log"; echo "FAIL: $setting: exit $flow_status"; status=1; } ;;
    esac
    if ! cmp failing-one/batch_Genomes.tsv "failing-$setting/batch_Genomes.tsv"; then
        cat "failing-$setting.log"
        echo "FAIL: fail_on_error $setting: the genome table differs from the one command's"
        status=1
    fi
    grep -q "1 of 2 genomes failed" "failing-$setting.log" ||
        { cat "failing-$setting.log"; echo "FAIL: $setting: the failed genome is not named"; status=1; }
done
[ "$(cut -f3 failing-one/batch_Genomes.tsv | tail -n 1)" = refused ] ||
    { echo "FAIL: the protein genome is not refused"; status=1; }
[ "$status" = 0 ] && echo "workflow: a failed genome ends the workflow as fail_on_error says"
exit $status

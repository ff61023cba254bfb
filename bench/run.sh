#!/usr/bin/env bash
# Quorvane benchmark suite: whole runs of the command line against EMBOSS cai,
# CodonW, `wc -l` and `igzip -dc | wc -l` on the bundled E. coli genes
# repeated to ~100 MB and ~1 GB (plain and gzip), plus the Google Benchmark
# microbenchmarks. Rewrites docs/performance.md with the results and the state
# of each target. Needs GNU time and ISA-L's igzip (Debian packages time and
# isal); EMBOSS and CodonW (emboss, codonw) when the peers are run.
#
# Usage: bench/run.sh [--quick] [--runs N] [--bin PATH] [--no-micro] [--no-peers]
#                     [--genomes N] [--genomes-only] [--no-genomes]
#   --quick     100 MB set only, fewer runs (a few minutes)
#   --runs N    runs per measurement of Quorvane and the floors (median taken)
#   --bin PATH  time this quorvane binary instead of building build-bench
#   --no-micro  skip the microbenchmarks
#   --no-peers  skip EMBOSS and CodonW
#   --wait-quiet  before timing, wait (up to 30 min) for a 1-minute load
#               average under 0.5, for a quiet machine
#   --genomes N   genomes in the many-genomes section (default 1000; with
#               --quick the section runs only when this is given)
#   --genomes-only  run only the many-genomes section (bench/genomes.sh) and
#               rewrite only its section of docs/performance.md
#   --no-genomes  skip the many-genomes section (the one measured before,
#               if any, stays in docs/performance.md)
#
# Environment: QUORVANE_BENCH_BUILD (build directory, default build-bench),
# QUORVANE_BENCH_JOBS (build jobs, default 2).
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH=$ROOT/bench
DATA=$BENCH/data
OUT=$BENCH/out
DOC=$ROOT/docs/performance.md
BUILD=${QUORVANE_BENCH_BUILD:-$ROOT/build-bench}
JOBS=${QUORVANE_BENCH_JOBS:-2}

QUICK=0
RUNS=""
BIN=""
MICRO=1
PEERS=1
WAIT_QUIET=0
GENOME_COUNT=1000
GENOMES=1
GENOMES_ASKED=0
GENOMES_ONLY=0
while [ $# -gt 0 ]; do
    case $1 in
        --quick) QUICK=1 ;;
        --runs) RUNS=$2; shift ;;
        --bin) BIN=$2; shift ;;
        --no-micro) MICRO=0 ;;
        --no-peers) PEERS=0 ;;
        --wait-quiet) WAIT_QUIET=1 ;;
        --genomes) GENOME_COUNT=$2; GENOMES_ASKED=1; shift ;;
        --genomes-only) GENOMES_ONLY=1 ;;
        --no-genomes) GENOMES=0 ;;
        -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
        *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
    shift
done

if [ "$QUICK" = 1 ]; then
    RUNS=${RUNS:-3}; PEER_RUNS=1; VERBOSE_RUNS=1; BIG_RUNS=0; MICRO_TIME=0.1; MICRO_REPS=1; GENOME_RUNS=1
else
    RUNS=${RUNS:-5}; PEER_RUNS=3; VERBOSE_RUNS=3; BIG_RUNS=3; MICRO_TIME=0.5; MICRO_REPS=3; GENOME_RUNS=3
fi
if [ "$GENOMES_ONLY" = 1 ]; then MICRO=0; PEERS=0; GENOMES=1; fi
# --quick leaves the many genomes out unless they are asked for.
if [ "$QUICK" = 1 ] && [ "$GENOMES_ASKED" = 0 ] && [ "$GENOMES_ONLY" = 0 ]; then GENOMES=0; fi

log() { printf '[bench %s] %s\n' "$(date +%H:%M:%S)" "$*" >&2; }
die() { printf 'run.sh: %s\n' "$*" >&2; exit 1; }

# ---------------------------------------------------------------- tools
TIME=/usr/bin/time
[ -x "$TIME" ] || die "GNU time is needed at /usr/bin/time (Debian package: time)"
for tool in gzip wc cp awk sha256sum; do
    command -v "$tool" >/dev/null || die "$tool is needed"
done
[ "$GENOMES_ONLY" = 1 ] || command -v igzip >/dev/null || die "igzip is needed for the gzip floor (Debian package: isal)"
HAVE_EMBOSS=0; HAVE_CODONW=0
if [ "$PEERS" = 1 ]; then
    if command -v cusp >/dev/null && command -v cai >/dev/null; then HAVE_EMBOSS=1
    else log "EMBOSS cusp/cai not found (Debian package: emboss): skipped"; fi
    if command -v codonw >/dev/null; then HAVE_CODONW=1
    else log "codonw not found (Debian package: codonw): skipped"; fi
fi

# ---------------------------------------------------------------- build
build_targets=()
if [ -z "$BIN" ]; then build_targets+=(quorvane); BIN=$BUILD/bin/quorvane; fi
if [ "$MICRO" = 1 ]; then build_targets+=(quorvane_microbench); fi
if [ ${#build_targets[@]} -gt 0 ]; then
    log "building ${build_targets[*]} in $BUILD (Release, -j$JOBS)"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_BENCH=ON \
        -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_GUI=OFF >/dev/null
    cmake --build "$BUILD" --target "${build_targets[@]}" -j "$JOBS" >/dev/null
fi
[ -x "$BIN" ] || die "no quorvane binary at $BIN"
BIN=$(cd "$(dirname "$BIN")" && pwd)/$(basename "$BIN")

# ---------------------------------------------------------------- data
mkdir -p "$DATA" "$OUT"
EXAMPLE_QUERY=$ROOT/examples/ecoli_k12_cds.fna.gz
EXAMPLE_REF=$ROOT/examples/ecoli_k12_ribosomal.fna

# Writes $2 atomically by running the rest of the arguments with stdout to it.
produce() {
    local target=$1; shift
    [ -s "$target" ] && return 0
    log "making $(basename "$target")"
    "$@" >"$target.part" && mv "$target.part" "$target"
}
repeat_file() {  # copies file
    local i
    for ((i = 0; i < $1; i++)); do cat "$2"; done
}

produce "$DATA/ecoli.fna" gzip -dc "$EXAMPLE_QUERY"
produce "$DATA/ref.fna" cat "$EXAMPLE_REF"
ONE=$(stat -c %s "$DATA/ecoli.fna")
GENES_ONE=$(grep -c '^>' "$DATA/ecoli.fna")
COPIES_100=$(( (100000000 + ONE / 2) / ONE ))
COPIES_1G=$(( (1000000000 + ONE / 2) / ONE ))
SETS=()
[ "$GENOMES_ONLY" = 1 ] || SETS+=(100)
if [ "$GENOMES_ONLY" = 0 ]; then
    produce "$DATA/q100.fna" repeat_file "$COPIES_100" "$DATA/ecoli.fna"
    produce "$DATA/q100.fna.gz" gzip -6 -c "$DATA/q100.fna"
fi
if [ "$QUICK" = 0 ] && [ "$GENOMES_ONLY" = 0 ]; then
    produce "$DATA/q1g.fna" repeat_file "$COPIES_1G" "$DATA/ecoli.fna"
    produce "$DATA/q1g.fna.gz" gzip -6 -c "$DATA/q1g.fna"
    SETS+=(1g)
fi
declare -A COPIES=([100]=$COPIES_100 [1g]=$COPIES_1G)
declare -A BYTES GZBYTES GENES
for s in ${SETS[@]+"${SETS[@]}"}; do
    BYTES[$s]=$(stat -c %s "$DATA/q$s.fna")
    GZBYTES[$s]=$(stat -c %s "$DATA/q$s.fna.gz")
    GENES[$s]=$(( GENES_ONE * COPIES[$s] ))
done

# Reference tables for the peers, from the same reference set.
if [ "$HAVE_EMBOSS" = 1 ]; then
    cusp -sequence "$DATA/ref.fna" -outfile "$DATA/ref.cusp" -auto 2>/dev/null
fi
if [ "$HAVE_CODONW" = 1 ]; then
    command -v cusp >/dev/null || die "the CodonW weights are made with EMBOSS cusp"
    [ -s "$DATA/ref.cusp" ] || cusp -sequence "$DATA/ref.fna" -outfile "$DATA/ref.cusp" -auto 2>/dev/null
    # CodonW's CAI file: 64 relative adaptiveness values (count / largest count
    # of the synonymous family) in CodonW's codon order: first base slowest,
    # then third, then second, each T, C, A, G. Single-codon families and
    # stops get 1; zero counts stay 0 (CodonW replaces them itself).
    awk '
        /^#/ || NF < 5 { next }
        { aa[$1] = $2; n[$1] = $5; members[$2]++; if ($5 > top[$2]) top[$2] = $5 }
        END {
            split("T C A G", b, " ")
            for (i = 1; i <= 4; i++) for (k = 1; k <= 4; k++) for (j = 1; j <= 4; j++) {
                c = b[i] b[j] b[k]; a = aa[c]
                if (a == "*" || members[a] == 1 || top[a] == 0) w = 1; else w = n[c] / top[a]
                printf "%.7f\n", w
            }
        }' "$DATA/ref.cusp" >"$DATA/ref.codonw-cai"
    [ "$(wc -l <"$DATA/ref.codonw-cai")" = 64 ] || die "could not make the CodonW CAI file"
fi

# ---------------------------------------------------------------- timing
RESULTS=$OUT/results.tsv
: >"$RESULTS"
BEFORE_EACH=":"   # untimed command run before every timed run

median_of() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# measure ID RUNS COMMAND...: median wall time (s), largest peak resident
# set (KiB) and median processor time (user + system, s) over RUNS runs;
# appends "ID seconds kib runs cpu-seconds" to $RESULTS.
measure() {
    local id=$1 runs=$2; shift 2
    local i t0 t1 times="" cpus="" peak=0 kib
    for ((i = 0; i < runs; i++)); do
        eval "$BEFORE_EACH"
        t0=$EPOCHREALTIME
        if ! "$TIME" -f '%M %U %S' -o "$OUT/time.txt" "$@" >"$OUT/stdout.txt" 2>"$OUT/stderr.txt"; then
            cat "$OUT/stderr.txt" >&2
            die "$id failed: $*"
        fi
        t1=$EPOCHREALTIME
        times+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }') "
        cpus+="$(tail -n 1 "$OUT/time.txt" | awk '{ printf "%.2f", $2 + $3 }') "
        kib=$(tail -n 1 "$OUT/time.txt" | awk '{ print $1 }')
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    local median
    median=$(median_of $times)
    printf '%s\t%s\t%s\t%s\t%s\n' "$id" "$median" "$peak" "$runs" "$(median_of $cpus)" >>"$RESULTS"
    log "$(printf '%-22s %9.3f s  %8.1f MiB  (median of %d)' "$id" "$median" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$runs")"
}
get() { awk -F'\t' -v id="$1" -v col="$2" '$1 == id { print $col }' "$RESULTS"; }

fresh_dir() { rm -rf "$1" && mkdir -p "$1"; }
set_name() { [ "$1" = 100 ] && echo "100 MB" || echo "1 GB"; }

if [ "$WAIT_QUIET" = 1 ]; then
    for ((i = 0; i < 60; i++)); do
        awk '{ exit !($1 < 0.5) }' /proc/loadavg && break
        [ "$i" = 0 ] && log "waiting for a quiet machine (load $(cut -d' ' -f1 /proc/loadavg))"
        sleep 30
    done
fi
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
START=$(date -u '+%Y-%m-%d %H:%M UTC')

# The many-genomes section lies between these lines of the doc; alone, it
# replaces only them.
GENOMES_BEGIN='<!-- Many genomes: bench/run.sh --genomes-only rewrites this section alone. -->'
GENOMES_END='<!-- End of the many-genomes section. -->'
GENOMES_DOC=""
# shellcheck source=bench/genomes.sh
. "$BENCH/genomes.sh"
if [ "$GENOMES_ONLY" = 1 ]; then
    run_genomes_section
    section=$OUT/genomes-section.md
    printf '%s\n%s\n%s\n' "$GENOMES_BEGIN" "$GENOMES_DOC" "$GENOMES_END" >"$section"
    NOTES_MARK='<!-- Notes below this line are kept when bench/run.sh rewrites the file. -->'
    if [ -f "$DOC" ] && grep -qxF "$GENOMES_BEGIN" "$DOC"; then
        awk -v b="$GENOMES_BEGIN" -v e="$GENOMES_END" -v f="$section" '
            $0 == b { while ((getline line < f) > 0) print line; skip = 1; next }
            skip && $0 == e { skip = 0; next }
            !skip' "$DOC" >"$DOC.part"
    elif [ -f "$DOC" ] && grep -qxF "$NOTES_MARK" "$DOC"; then
        awk -v m="$NOTES_MARK" -v f="$section" '
            $0 == m { while ((getline line < f) > 0) print line; print "" }
            { print }' "$DOC" >"$DOC.part"
    else
        { [ -f "$DOC" ] && cat "$DOC" && echo; cat "$section"; } >"$DOC.part"
    fi
    mv "$DOC.part" "$DOC"
    log "wrote the many-genomes section of $DOC"
    exit 0
fi
log "warming the page cache"
for s in "${SETS[@]}"; do cat "$DATA/q$s.fna" "$DATA/q$s.fna.gz" >/dev/null; done

# Floors: counting the lines of the file, and of the decompressed gzip stream
# (igzip: ISA-L's inflate, as Quorvane uses; gzip for comparison).
for s in "${SETS[@]}"; do
    measure "wc_$s" "$RUNS" wc -l "$DATA/q$s.fna"
    measure "igzip_wc_$s" "$RUNS" sh -c 'igzip -dc "$1" | wc -l' sh "$DATA/q$s.fna.gz"
    measure "gzip_wc_$s" "$RUNS" sh -c 'gzip -dc "$1" | wc -l' sh "$DATA/q$s.fna.gz"
done

# Quorvane without the verbose listing, plain and gzip, every size.
for s in "${SETS[@]}"; do
    n=$RUNS; [ "$s" = 1g ] && n=$BIG_RUNS
    for kind in fna fna.gz; do
        id="quorvane_${s}_${kind/./_}"
        dir=$OUT/$id
        BEFORE_EACH="fresh_dir '$dir'"
        measure "$id" "$n" "$BIN" -r "$DATA/ref.fna" -q "$DATA/q$s.$kind" -o "$dir" -n bench --no-verbose --quiet
    done
done
# The same without the gene table, for what the table costs.
dir=$OUT/quorvane_100_no_genes
BEFORE_EACH="fresh_dir '$dir'"
measure quorvane_100_no_genes "$RUNS" "$BIN" -r "$DATA/ref.fna" -q "$DATA/q100.fna" -o "$dir" -n bench --no-verbose --no-genes --quiet
BEFORE_EACH=":"

# For the gene table's target, runs with and without it by turns, so that a
# change in the speed of the shared machine falls on both alike (measured
# one set after the other, the two medians were seen to differ by 8 % one
# time and 20 % the next); and, for the codon counts table's, runs with it
# as well as the gene table.
pair_with=""; pair_without=""; pair_counts=""
for ((i = 0; i < 2 * RUNS + 1; i++)); do
    for which in with without counts; do
        dir=$OUT/genes_$which
        fresh_dir "$dir"
        extra=()
        [ "$which" = without ] && extra=(--no-genes)
        [ "$which" = counts ] && extra=(--codon-counts)
        t0=$EPOCHREALTIME
        "$BIN" -r "$DATA/ref.fna" -q "$DATA/q100.fna" -o "$dir" -n bench --no-verbose --quiet "${extra[@]}" ||
            die "the gene-table pair failed"
        t1=$EPOCHREALTIME
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        case $which in
            with) pair_with+="$t " ;;
            without) pair_without+="$t " ;;
            counts) pair_counts+="$t " ;;
        esac
    done
done
printf '%s\t%s\t0\t%s\t0\n' gene_table_with "$(median_of $pair_with)" $((2 * RUNS + 1)) >>"$RESULTS"
printf '%s\t%s\t0\t%s\t0\n' gene_table_without "$(median_of $pair_without)" $((2 * RUNS + 1)) >>"$RESULTS"
printf '%s\t%s\t0\t%s\t0\n' codon_counts_with "$(median_of $pair_counts)" $((2 * RUNS + 1)) >>"$RESULTS"
log "$(printf 'gene table by turns     %9.3f s with, %.3f s without, %.3f s with the codon counts too (median of %d each)' "$(get gene_table_with 2)" "$(get gene_table_without 2)" "$(get codon_counts_with 2)" $((2 * RUNS + 1)))"

# The growth prediction (on by default: --growth full) against --growth off,
# by turns as the gene table is, and the run without it on its own row.
dir=$OUT/quorvane_100_growth_off
BEFORE_EACH="fresh_dir '$dir'"
measure quorvane_100_growth_off "$RUNS" "$BIN" -r "$DATA/ref.fna" -q "$DATA/q100.fna" -o "$dir" -n bench --no-verbose --quiet --growth off
BEFORE_EACH=":"
pair_with=""; pair_without=""
for ((i = 0; i < 4 * RUNS + 1; i++)); do
    for which in with without; do
        dir=$OUT/growth_$which
        fresh_dir "$dir"
        extra=(); [ "$which" = without ] && extra=(--growth off)
        t0=$EPOCHREALTIME
        "$BIN" -r "$DATA/ref.fna" -q "$DATA/q100.fna" -o "$dir" -n bench --no-verbose --quiet "${extra[@]}" ||
            die "the growth pair failed"
        t1=$EPOCHREALTIME
        t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        if [ "$which" = with ]; then pair_with+="$t "; else pair_without+="$t "; fi
    done
done
printf '%s\t%s\t0\t%s\t0\n' growth_with "$(median_of $pair_with)" $((4 * RUNS + 1)) >>"$RESULTS"
printf '%s\t%s\t0\t%s\t0\n' growth_without "$(median_of $pair_without)" $((4 * RUNS + 1)) >>"$RESULTS"
log "$(printf 'growth by turns         %9.3f s with, %.3f s without (median of %d each)' "$(get growth_with 2)" "$(get growth_without 2)" $((4 * RUNS + 1)))"

# Quorvane with the verbose listing (100 MB set), then the copy of the listing.
VDIR=$OUT/quorvane_100_verbose
BEFORE_EACH="fresh_dir '$VDIR'; sync"
measure quorvane_100_verbose "$VERBOSE_RUNS" "$BIN" -r "$DATA/ref.fna" -q "$DATA/q100.fna" -o "$VDIR" -n bench --verbose --quiet
LISTING=$VDIR/bench_VerboseOutput.csv
[ -f "$LISTING" ] || die "the verbose run wrote no $LISTING"
LISTING_BYTES=$(stat -c %s "$LISTING")
BEFORE_EACH="rm -f '$OUT/listing-copy.csv'; sync"
measure copy_listing_100 "$VERBOSE_RUNS" cp --reflink=never "$LISTING" "$OUT/listing-copy.csv"
rm -f "$OUT/listing-copy.csv"
BEFORE_EACH=":"

# Checks: every gene scored; plain, gzip and verbose runs give the same files.
CHECKS=()
check() { CHECKS+=("| $1 | $2 |"); }
for s in "${SETS[@]}"; do
    rows=$(( $(wc -l <"$OUT/quorvane_${s}_fna/bench_Output.csv") - 1 ))
    check "score rows, $(set_name "$s") set" "$rows of ${GENES[$s]} genes $([ "$rows" = "${GENES[$s]}" ] && echo ok || echo MISMATCH)"
    for f in Output CodonFreq BaseFreq; do
        if ! cmp -s "$OUT/quorvane_${s}_fna/bench_$f.csv" "$OUT/quorvane_${s}_fna_gz/bench_$f.csv"; then
            check "gzip input, bench_$f.csv" "DIFFERS from plain input ($s)"
        fi
    done
done
for f in Output CodonFreq BaseFreq; do
    cmp -s "$OUT/quorvane_100_fna/bench_$f.csv" "$VDIR/bench_$f.csv" ||
        check "verbose run, bench_$f.csv" "DIFFERS from the --no-verbose run"
done
SUMS=$( (cd "$OUT/quorvane_100_fna" && sha256sum bench_Output.csv bench_CodonFreq.csv bench_BaseFreq.csv
         cd "$VDIR" && sha256sum bench_VerboseOutput.csv) )
rm -rf "$VDIR"
# The same files as the last suite run recorded in the doc, if it has them.
if [ -f "$DOC" ] && grep -Eq '^[0-9a-f]{64}  bench_' "$DOC"; then
    changed=$( { diff <(grep -E '^[0-9a-f]{64}  bench_' "$DOC") <(printf '%s\n' "$SUMS") || true; } | awk '/^> / { print $3 }' | paste -sd' ' -)
    check "result files vs the previous docs/performance.md" "$([ -z "$changed" ] && echo "identical" || echo "CHANGED: $changed")"
fi
# The score files are as large as the input: drop them once checked.
rm -rf "$OUT"/quorvane_*

# ---------------------------------------------------------------- peers
if [ "$HAVE_EMBOSS" = 1 ]; then
    measure emboss_cai_100 "$PEER_RUNS" cai -seqall "$DATA/q100.fna" -cfile "$DATA/ref.cusp" -outfile "$OUT/emboss.cai" -auto
    lines=$(wc -l <"$OUT/emboss.cai")
    check "EMBOSS cai lines, 100 MB set" "$lines of ${GENES[100]} genes $([ "$lines" = "${GENES[100]}" ] && echo ok || echo MISMATCH)"
    rm -f "$OUT/emboss.cai"
fi
if [ "$HAVE_CODONW" = 1 ]; then
    mkdir -p "$OUT/codonw"
    # CodonW writes its files in the current directory and may prompt: run it
    # there, with no terminal input.
    measure codonw_cai_100 "$PEER_RUNS" sh -c 'cd "$1" && exec codonw "$2" codonw.out codonw.blk -nomenu -silent -nowarn -cai -cai_file "$3" -noblk </dev/null' \
        sh "$OUT/codonw" "$DATA/q100.fna" "$DATA/ref.codonw-cai"
    lines=$(( $(wc -l <"$OUT/codonw/codonw.out") - 1 ))
    check "CodonW CAI rows, 100 MB set" "$lines of ${GENES[100]} genes $([ "$lines" = "${GENES[100]}" ] && echo ok || echo MISMATCH)"
    rm -rf "$OUT/codonw"
fi

# ---------------------------------------------------------------- microbenchmarks
MICRO_TABLE=""
if [ "$MICRO" = 1 ]; then
    log "microbenchmarks"
    "$BUILD/bin/quorvane_microbench" --benchmark_min_time="$MICRO_TIME" --benchmark_repetitions="$MICRO_REPS" \
        --benchmark_report_aggregates_only=true --benchmark_out="$OUT/micro.csv" --benchmark_out_format=csv >/dev/null 2>"$OUT/micro.err" ||
        { cat "$OUT/micro.err" >&2; die "microbenchmarks failed"; }
    # CSV: name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
    MICRO_TABLE=$(awk -F, -v reps="$MICRO_REPS" '
        /^"?BM_/ {
            name = $1; gsub(/"/, "", name)
            if (reps > 1) { if (name !~ /_median$/) next; sub(/_median$/, "", name) }
            bps = $6 == "" ? "" : sprintf("%.0f", $6 / 1e6)
            ips = $7 == "" ? "" : sprintf("%.2f", $7 / 1e6)
            printf "| %s | %.3f %s | %s | %s |\n", name, $4, $5, bps, ips
        }' "$OUT/micro.csv")
fi

if [ "$GENOMES" = 1 ]; then
    log "many genomes ($GENOME_COUNT)"
    run_genomes_section
elif [ -f "$DOC" ] && grep -qxF "$GENOMES_BEGIN" "$DOC"; then
    # Not measured this time: the section measured before stays, with its date.
    GENOMES_DOC=$(awk -v b="$GENOMES_BEGIN" -v e="$GENOMES_END" '$0 == e { exit } on { print } $0 == b { on = 1 }' "$DOC")
fi

LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# ---------------------------------------------------------------- report
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1e6 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
secs() { awk -v s="$1" 'BEGIN { printf (s < 10 ? "%.3f" : "%.1f"), s }'; }
rate() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.0f", b / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Throughput of a peer on the 100 MB set, in MB/s of FASTA.
peer_rate() { local t; t=$(get "$1" 2); [ -n "$t" ] && awk -v b="${BYTES[100]}" -v s="$t" 'BEGIN { print b / s }'; }
EMBOSS_RATE=$(peer_rate emboss_cai_100 || true)
CODONW_RATE=$(peer_rate codonw_cai_100 || true)

# row ID LABEL SET: one table row; speed ratios are in MB/s of FASTA text.
row() {
    local id=$1 label=$2 set=$3 t kib r e c w
    t=$(get "$id" 2); [ -n "$t" ] || return 0
    kib=$(get "$id" 3)
    r=$(awk -v b="${BYTES[$set]}" -v s="$t" 'BEGIN { print b / s }')
    e=$([ -n "$EMBOSS_RATE" ] && ratio "$r" "$EMBOSS_RATE" || echo -)
    c=$([ -n "$CODONW_RATE" ] && ratio "$r" "$CODONW_RATE" || echo -)
    w=$(ratio "$(get "wc_$set" 2)" "$t")
    printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' "$label" "$(secs "$t")" "$(rate "${BYTES[$set]}" "$t")" \
        "$(mib "$kib")" "$e" "$c" "$w" "$(get "$id" 4)"
}

TABLE=""
for s in "${SETS[@]}"; do
    name=$(set_name "$s")
    TABLE+="$(row "quorvane_${s}_fna" "Quorvane --no-verbose, $name FASTA" "$s")"$'\n'
    TABLE+="$(row "quorvane_${s}_fna_gz" "Quorvane --no-verbose, $name gzip" "$s")"$'\n'
    [ "$s" = 100 ] && TABLE+="$(row quorvane_100_no_genes "Quorvane --no-verbose --no-genes, 100 MB FASTA" 100)"$'\n'
    [ "$s" = 100 ] && TABLE+="$(row quorvane_100_growth_off "Quorvane --no-verbose --growth off, 100 MB FASTA" 100)"$'\n'
    if [ "$s" = 100 ]; then
        TABLE+="$(row quorvane_100_verbose "Quorvane with verbose listing, 100 MB FASTA" 100)"$'\n'
        TABLE+="$(row emboss_cai_100 "EMBOSS cai, 100 MB FASTA" 100)"$'\n'
        TABLE+="$(row codonw_cai_100 "CodonW -cai, 100 MB FASTA" 100)"$'\n'
    fi
    TABLE+="$(row "wc_$s" "wc -l, $name FASTA" "$s")"$'\n'
    TABLE+="$(row "igzip_wc_$s" "igzip -dc \\| wc -l, $name gzip" "$s")"$'\n'
    TABLE+="$(row "gzip_wc_$s" "gzip -dc \\| wc -l, $name gzip" "$s")"$'\n'
done
TABLE=$(printf '%s' "$TABLE" | sed '/^$/d')

# Targets.
verdict() { [ "$1" = 1 ] && echo "**met**" || echo "**missed**"; }
TARGETS=""
t_q=$(get quorvane_100_fna 2)
t_e=$(get emboss_cai_100 2)
if [ -n "$t_e" ]; then
    x=$(ratio "$t_e" "$t_q")
    TARGETS+="| --no-verbose run at least 30× as fast as EMBOSS cai (100 MB) | ${x}× ($(secs "$t_q") s vs $(secs "$t_e") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x >= 30) }')") |"$'\n'
else
    TARGETS+="| --no-verbose run at least 30× as fast as EMBOSS cai (100 MB) | not measured (EMBOSS not run) | – |"$'\n'
fi
t_gw=$(get gene_table_with 2)
t_gn=$(get gene_table_without 2)
x=$(awk -v a="$t_gn" -v b="$t_gw" 'BEGIN { printf "%.1f", (b / a - 1) * 100 }')
TARGETS+="| The gene table costs at most 10% of the throughput (100 MB, with and without it, run by turns) | ${x}% ($(secs "$t_gw") s vs $(secs "$t_gn") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x <= 10) }')") |"$'\n'
t_cc=$(get codon_counts_with 2)
x=$(awk -v b="$t_gw" -v c="$t_cc" 'BEGIN { printf "%.3f", c - b }')
TARGETS+="| --codon-counts costs no more than the gene table (100 MB, run by turns with the two above) | $(secs "$t_cc") s with both: ${x} s for the codon counts, $(awk -v a="$t_gn" -v b="$t_gw" 'BEGIN { printf "%.3f", b - a }') s for the gene table | $(verdict "$(awk -v a="$t_gn" -v b="$t_gw" -v c="$t_cc" 'BEGIN { print (c - b <= b - a) }')") |"$'\n'
t_gw=$(get growth_with 2)
t_gn=$(get growth_without 2)
x=$(awk -v a="$t_gn" -v b="$t_gw" 'BEGIN { printf "%.1f", (b / a - 1) * 100 }')
TARGETS+="| The growth prediction (the default) costs at most 10% of a run's time (100 MB, against --growth off, run by turns) | ${x}% ($(secs "$t_gw") s vs $(secs "$t_gn") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x <= 10) }')") |"$'\n'
t_w=$(get wc_100 2)
x=$(ratio "$t_q" "$t_w")
TARGETS+="| --no-verbose run within 3× the time of wc -l (100 MB) | ${x}× ($(secs "$t_q") s vs $(secs "$t_w") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x <= 3) }')") |"$'\n'

peak=0; peak_id=""
for s in "${SETS[@]}"; do
    for kind in fna fna_gz; do
        k=$(get "quorvane_${s}_$kind" 3)
        if [ "$k" -gt "$peak" ]; then peak=$k; peak_id="${s}_$kind"; fi
    done
done
sizes=$([ "$QUICK" = 1 ] && echo "100 MB, plain and gzip" || echo "100 MB and 1 GB, plain and gzip")
TARGETS+="| Peak resident memory with --no-verbose under 64 MiB ($sizes) | largest $(mib "$peak") MiB (${peak_id/_fna_gz/ gzip}) | $(verdict "$(awk -v k="$peak" 'BEGIN { print (k < 65536) }')") |"$'\n'
t_v=$(get quorvane_100_verbose 2); t_c=$(get copy_listing_100 2)
x=$(ratio "$t_v" "$t_c")
TARGETS+="| Verbose run at most 3× the time to copy its listing ($(mb "$LISTING_BYTES") MB, 100 MB set) | ${x}× ($(secs "$t_v") s vs $(secs "$t_c") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x <= 3) }')") |"$'\n'
t_z=$(get quorvane_100_fna_gz 2); t_g=$(get igzip_wc_100 2)
x=$(ratio "$t_g" "$t_z")
TARGETS+="| gzip input at least 0.8× the speed of igzip -dc \\| wc -l (100 MB) | ${x}× ($(secs "$t_z") s vs $(secs "$t_g") s) | $(verdict "$(awk -v x="$x" 'BEGIN { print (x >= 0.8) }')") |"

CPU=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
MEM=$(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)
CXX=$(awk -F= '/^CMAKE_CXX_COMPILER:/ { print $2 }' "$BUILD/CMakeCache.txt" 2>/dev/null || true)
CXXV=$([ -n "$CXX" ] && "$CXX" --version | head -n 1 || echo unknown)
COMMIT=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
DIRTY=$(git -C "$ROOT" status --porcelain -- src 2>/dev/null | grep -q . && echo " (src/ with uncommitted changes)" || true)
MODE=$([ "$QUICK" = 1 ] && echo "--quick: 100 MB set only, fewer runs" || echo "full suite")
PEER_NOTE="Peers run on the 100 MB set only (median of $PEER_RUNS); their speed ratios for the 1 GB rows compare MB/s."

# Notes written by hand below the marker line survive the rewrite.
NOTES_MARK='<!-- Notes below this line are kept when bench/run.sh rewrites the file. -->'
NOTES=""
if [ -f "$DOC" ] && grep -qxF "$NOTES_MARK" "$DOC"; then
    NOTES=$(awk -v m="$NOTES_MARK" 'found { print } $0 == m { found = 1 }' "$DOC")
fi

mkdir -p "$(dirname "$DOC")"
cat >"$DOC" <<EOF
# Performance

Measured by \`bench/run.sh\` ($MODE) on $START. The script rewrites
this file; only the notes at the end are kept.

To reproduce: \`bench/run.sh\` (full suite, about 6 minutes once the data is
made) or \`bench/run.sh --quick\` (100 MB set only); \`bench/run.sh --help\`
lists the options. It needs GNU time, EMBOSS, CodonW, ISA-L's igzip and Google
Benchmark (Debian packages time, emboss, codonw, isal, libbenchmark-dev); the data (about
1.5 GB) is made once under \`bench/data/\`, scratch output goes to \`bench/out/\`.

## Machine

- CPU: $CPU, $(nproc) cores available; memory $MEM
- Kernel $(uname -r); file system $(df -T "$DATA" | awk 'NR == 2 { print $2 }') (inputs warm in the page cache)
- Compiler: $CXXV, Release build; Quorvane at commit $COMMIT$DIRTY
- Load average (1, 5, 15 min) before: $LOAD_BEFORE; after: $LOAD_AFTER
- Peers: EMBOSS $(cai -version 2>&1 | tail -n 1 || echo "not installed"), CodonW $(dpkg-query -W -f '${Version}' codonw 2>/dev/null || echo "(version unknown)")

## Data

The bundled E. coli K-12 genes (\`examples/ecoli_k12_cds.fna.gz\`, $GENES_ONE genes,
$(mb "$ONE") MB of FASTA) repeated as query set; the bundled ribosomal-protein genes
(\`examples/ecoli_k12_ribosomal.fna\`) as reference set.

| Set | Copies | Genes | FASTA (MB) | gzip -6 (MB) |
|---|---:|---:|---:|---:|
$(for s in "${SETS[@]}"; do printf '| %s | %s | %s | %s | %s |\n' "$(set_name "$s")" "${COPIES[$s]}" "${GENES[$s]}" "$(mb "${BYTES[$s]}")" "$(mb "${GZBYTES[$s]}")"; done)

## Whole runs

Median wall time of several runs (the last column), peak resident memory (the
largest of the runs, from GNU time), and throughput in MB (10^6 bytes) of
FASTA text per second, also for gzip input. "× EMBOSS cai" and "× CodonW" are
how many times the peer's throughput on the 100 MB set; "× wc -l" is the time
of \`wc -l\` on the same FASTA file divided by the time of the row (1 = as fast
as counting lines). $PEER_NOTE

| Run | Seconds | MB/s | Peak MiB | × EMBOSS cai | × CodonW | × wc -l | Runs |
|---|---:|---:|---:|---:|---:|---:|---:|
$TABLE

## Targets

| Target | Measured | |
|---|---|---|
$TARGETS

## Checks

| Check | Result |
|---|---|
$(printf '%s\n' "${CHECKS[@]}")

SHA-256 of the result files of the 100 MB run (the plain, gzip and verbose
runs must give the same files; optimisations must leave them unchanged):

\`\`\`
$SUMS
\`\`\`

## Method

- Quorvane: \`quorvane -r ref.fna -q QUERY -o DIR -n bench --verbose --quiet\`, with
  \`--no-verbose\` except in the verbose row; the output folder is emptied
  before each run, and before a verbose run dirty pages are flushed (\`sync\`,
  not timed).
- Copy of the listing: \`cp --reflink=never\` of the verbose listing of the
  last verbose run to a new file in the same folder (after \`sync\`); the
  listing and its copy are deleted afterwards.
- EMBOSS: \`cusp -sequence ref.fna\` makes the codon table of the reference set,
  then \`cai -seqall QUERY -cfile ref.cusp -outfile OUT -auto\`.
- CodonW: \`codonw QUERY OUT BLK -nomenu -silent -nowarn -cai -cai_file W -noblk\`,
  where W holds the relative adaptiveness of each codon computed from the same
  \`cusp\` table of the reference set (count over the largest count of its
  synonymous family).
- Floors: \`wc -l FILE\`, \`igzip -dc FILE.gz | wc -l\` and \`gzip -dc FILE.gz | wc -l\`.
- Wall time from bash's \`EPOCHREALTIME\` around \`/usr/bin/time -f %M\`; the
  machine is shared, so single runs are noisy: compare medians, and check the
  load average above.
- 1 GB rows: the verbose listing (several GB for 100 MB of genes) is timed on
  the 100 MB set only.

## Microbenchmarks

\`build-bench/bin/quorvane_microbench\` (Google Benchmark; sources in
\`bench/micro/\`) over the bundled E. coli genes ($(mb "$ONE") MB of FASTA, so
they stay in the CPU caches: upper bounds, not file speeds). Reading counts
bytes of FASTA text, the codon walk and scoring count sequence letters, number
formatting counts numbers. Median of $MICRO_REPS repetitions, CPU time per
iteration.

| Benchmark | CPU time | MB/s | M items/s |
|---|---:|---:|---:|
${MICRO_TABLE:-| (not run) | | | |}

$GENOMES_BEGIN
${GENOMES_DOC:-## Many genomes

Not run (\`--no-genomes\`).}
$GENOMES_END

$NOTES_MARK
$NOTES
EOF
log "wrote $DOC"
printf '%s\n' "$TARGETS" >&2

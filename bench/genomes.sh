# Many genomes: sourced by bench/run.sh, which defines DATA, OUT, BIN, ROOT,
# log, die, produce, measure, get and fresh_dir. GENOME_COUNT genomes of the
# example's size (its genes in seeded shuffled orders, gzip -1) are made once
# under bench/data/genomes/, then scored in one command (all cores, and one
# thread), as one run over the same genes in one file, and through the
# Snakemake workflow. Sets GENOMES_DOC, the section of docs/performance.md.

GENOME_DIR=$DATA/genomes

genome_path() { printf '%s/g%04d.fna.gz' "$GENOME_DIR" "$1"; }

# The genomes not made yet: one awk reads the example once and writes each
# shuffled order through gzip -1.
make_genomes() {
    local n=$1 i missing=0
    mkdir -p "$GENOME_DIR"
    for ((i = 1; i <= n; i++)); do [ -s "$(genome_path "$i")" ] || { missing=1; break; }; done
    [ "$missing" = 0 ] && return 0
    log "making $n genomes under bench/data/genomes (the example's genes shuffled, gzip -1; once)"
    awk -v n="$n" -v dir="$GENOME_DIR" '
        /^>/ { g++ }
        { rec[g] = rec[g] $0 "\n" }
        END {
            for (i = 1; i <= n; i++) {
                file = sprintf("%s/g%04d.fna.gz", dir, i)
                if (system("test -s \"" file "\"") == 0) continue
                srand(i)
                for (k = 1; k <= g; k++) p[k] = k
                for (k = g; k > 1; k--) { j = int(rand() * k) + 1; t = p[k]; p[k] = p[j]; p[j] = t }
                cmd = "gzip -1 >\"" file ".part\" && mv \"" file ".part\" \"" file "\""
                for (k = 1; k <= g; k++) printf "%s", rec[p[k]] | cmd
                close(cmd)
            }
        }' "$DATA/ecoli.fna"
}

run_genomes_section() {
    local n=$GENOME_COUNT i cores
    cores=$(nproc)
    make_genomes "$n"
    local list=$OUT/genomes-$n.list
    for ((i = 1; i <= n; i++)); do genome_path "$i"; echo; done >"$list"
    local joined=$GENOME_DIR/joined-$n.fna.gz  # gzip members end to end: one valid gzip file
    produce "$joined" sh -c 'while read -r f; do cat "$f"; done <"$1"' sh "$list"
    local gz_bytes
    gz_bytes=$(awk '{ print }' "$list" | xargs stat -c %s | awk '{ s += $1 } END { print s }')
    log "warming the page cache ($n genomes)"
    xargs cat <"$list" >/dev/null
    cat "$joined" >/dev/null

    local dir=$OUT/genomes
    local ref=$DATA/ref.fna
    BEFORE_EACH="fresh_dir '$dir'"
    measure genomes_batch "$GENOME_RUNS" "$BIN" -r "$ref" --query-list "$list" -o "$dir" -n bench --quiet
    cp "$dir/bench_Genomes.tsv" "$OUT/genomes-one-command.tsv"
    # The same without the growth prediction, the default's only difference,
    # and the pair by turns, so that a change in the speed of the shared
    # machine falls on both alike: median wall and processor seconds.
    measure genomes_batch_growth_off "$GENOME_RUNS" "$BIN" -r "$ref" --query-list "$list" -o "$dir" -n bench --quiet \
        --growth off
    local which t0 t1 walls_with="" walls_without="" cpus_with="" cpus_without="" wall cpu
    for ((i = 0; i < 2 * GENOME_RUNS + 1; i++)); do
        for which in with without; do
            fresh_dir "$dir"
            local extra=(); [ "$which" = without ] && extra=(--growth off)
            t0=$EPOCHREALTIME
            "$TIME" -f '%U %S' -o "$OUT/time.txt" "$BIN" -r "$ref" --query-list "$list" -o "$dir" -n bench --quiet \
                "${extra[@]}" 2>/dev/null || die "the growth pair of the genomes failed"
            t1=$EPOCHREALTIME
            wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
            cpu=$(tail -n 1 "$OUT/time.txt" | awk '{ printf "%.2f", $1 + $2 }')
            if [ "$which" = with ]; then walls_with+="$wall "; cpus_with+="$cpu "; else walls_without+="$wall "; cpus_without+="$cpu "; fi
        done
    done
    printf '%s\t%s\t0\t%s\t%s\n' genomes_growth_with "$(median_of $walls_with)" $((2 * GENOME_RUNS + 1)) \
        "$(median_of $cpus_with)" >>"$RESULTS"
    printf '%s\t%s\t0\t%s\t%s\n' genomes_growth_without "$(median_of $walls_without)" $((2 * GENOME_RUNS + 1)) \
        "$(median_of $cpus_without)" >>"$RESULTS"
    local tables
    tables=$(find "$dir" -name 'g*_Genes.tsv' | wc -l)
    measure genomes_batch_1t "$GENOME_RUNS" "$BIN" -r "$ref" --query-list "$list" -o "$dir" -n bench --quiet \
        --threads 1 --genome-files --no-matrices
    measure genomes_joined_1t "$GENOME_RUNS" "$BIN" -r "$ref" -q "$joined" -o "$dir" -n bench --quiet --no-matrices
    local joined_rows
    joined_rows=$(( $(wc -l <"$dir/bench_Genes.tsv") - 1 ))

    local snake_check="not run (snakemake not installed)"
    if command -v snakemake >/dev/null; then
        local work=$OUT/snakemake-work
        BEFORE_EACH="rm -rf '$work' && mkdir -p '$work'"
        measure genomes_snakemake 1 sh -c 'cd "$1" && exec snakemake -s "$2" --cores "$3" --quiet --config genomes="$4" outdir=out name=bench reference="$5" quorvane="$6"' \
            sh "$work" "$ROOT/workflow/Snakefile" "$cores" "$list" "$ref" "$BIN"
        if cmp -s "$work/out/bench_Genomes.tsv" "$OUT/genomes-one-command.tsv"; then
            snake_check="identical to the one-command run's"
        else
            snake_check="DIFFERS from the one-command run's"
        fi
        rm -rf "$work"
    fi
    BEFORE_EACH=":"

    # Instructions (valgrind's callgrind, when installed): the same
    # comparison on five genomes, a figure the load of the machine leaves
    # alone.
    local instructions="not counted (valgrind not installed)"
    if command -v valgrind >/dev/null && [ "$n" -ge 5 ]; then
        local five=$OUT/genomes-5.list joined5=$OUT/joined-5.fna.gz ib ij
        head -n 5 "$list" >"$five"
        xargs cat <"$five" >"$joined5"
        fresh_dir "$dir"
        count_instructions() {
            valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
                awk '/Collected :/ { print $NF }'
        }
        log "counting instructions (callgrind, 5 genomes)"
        ib=$(count_instructions "$BIN" -r "$ref" --query-list "$five" -o "$dir" -n bench --quiet --threads 1 --genome-files --no-matrices)
        ij=$(count_instructions "$BIN" -r "$ref" -q "$joined5" -o "$dir" -n bench --quiet --no-matrices)
        rm -f "$joined5"
        if [ -n "$ib" ] && [ -n "$ij" ]; then
            instructions=$(awk -v a="$ib" -v b="$ij" 'BEGIN { printf "**%.1f%%** more instructions (%.1f million against %.1f million for five genomes)", (a - b) * 100 / a, a / 1e6, b / 1e6 }')
        fi
    fi
    local rows ok
    rows=$(( $(wc -l <"$OUT/genomes-one-command.tsv") - 1 ))
    ok=$(awk -F'\t' 'NR > 1 && $2 == "ok"' "$OUT/genomes-one-command.tsv" | wc -l)
    rm -rf "$dir"

    secs2() { awk -v s="$(get "$1" "$2")" 'BEGIN { printf "%.2f", s }'; }
    pct() { awk -v a="$(get "$1" "$3")" -v b="$(get "$2" "$3")" 'BEGIN { printf "%+.1f%%", (a / b - 1) * 100 }'; }
    # per_genome ID: milliseconds per genome
    per_genome() { awk -v s="$(get "$1" 2)" -v n="$n" 'BEGIN { printf "%.1f", s * 1000 / n }'; }
    grow() {
        local id=$1 label=$2 t
        t=$(get "$id" 2); [ -n "$t" ] || return 0
        printf '| %s | %.2f | %s | %.2f | %.1f | %s |\n' "$label" "$t" "$(per_genome "$id")" "$(get "$id" 5)" \
            "$(awk -v k="$(get "$id" 3)" 'BEGIN { print k / 1024 }')" "$(get "$id" 4)"
    }
    # The share of the batch's time beyond the joined run's: wall time, and
    # processor time (user + system), which leaves out the waits of a
    # genome's start and end (the reading thread is a batch of records
    # ahead of the scoring, and each genome starts with none read).
    share() { awk -v a="$(get genomes_batch_1t "$1")" -v b="$(get genomes_joined_1t "$1")" 'BEGIN { printf "%.1f", (a - b) * 100 / a }'; }
    local wall_share cpu_share verdict
    wall_share=$(share 2); cpu_share=$(share 5)
    verdict=$(awk -v s="$cpu_share" 'BEGIN { print (s < 5) ? "**met**" : "**missed**" }')
    GENOMES_DOC="## Many genomes

$n genomes of the example's size, each the $GENES_ONE example genes in its own
seeded shuffled order, gzip -1 ($(awk -v b="$gz_bytes" 'BEGIN { printf "%.0f", b / 1e6 }') MB in all; made once under
\`bench/data/genomes/\`), scored against \`ref.fna\`; measured $(date -u '+%Y-%m-%d %H:%M UTC'), load
average before $(cut -d' ' -f1-3 /proc/loadavg | sed 's/ /, /g') at the end. \`bench/run.sh --genomes-only\` redoes this
section alone (\`--genomes N\` for another count).

| Run | Seconds | ms per genome | Processor s | Peak MiB | Runs |
|---|---:|---:|---:|---:|---:|
$(grow genomes_batch "One command, --query-list, $cores threads (gene tables and genome table)")
$(grow genomes_batch_growth_off "The same with --growth off (no growth prediction)")
$(grow genomes_batch_1t "One command, --threads 1 --genome-files --no-matrices")
$(grow genomes_joined_1t "One run over the same genes in one file, --no-matrices")
$(grow genomes_snakemake "Snakemake workflow, --cores $cores")

The growth prediction (the default) against \`--growth off\`, the one command
run by turns ($((2 * GENOME_RUNS + 1)) runs of each, medians): $(secs2 genomes_growth_with 2) s against $(secs2 genomes_growth_without 2) s of
wall time ($(pct genomes_growth_with genomes_growth_without 2)), $(secs2 genomes_growth_with 5) s against $(secs2 genomes_growth_without 5) s of processor
time ($(pct genomes_growth_with genomes_growth_without 5)): $(awk -v s="$(get genomes_growth_with 2)" -v n="$n" 'BEGIN { printf "%.0f", n / s }') genomes a second with their predicted doubling
times, where the published growth-rate tool (an R package) takes about a
second for each genome.

Per-genome overhead (time outside reading and scoring): the one-thread
batch against one run over the same genes joined into one gzip file, both
writing a gene table, a score file and a summary per genome (the joined run:
once): **${cpu_share}%** of the batch's processor time (target under 5%:
$verdict), ${wall_share}% of its wall time. Counted in instructions, which
the load of the machine does not change: $instructions; the processor
time of a shared machine also holds what other work costs the run (caches,
threads started anew for every genome). The wall time adds, for every
genome, the wait before its first records are read and after its last are
read (the reading thread works a batch of records ahead of the scoring); a
batch on several threads fills those waits with other genomes.

| Check | Result |
|---|---|
| genome table rows | $rows of $n genomes, $ok ok |
| gene tables written | $tables of $n |
| joined run's gene rows | $joined_rows of $(( n * GENES_ONE )) |
| Snakemake's genome table | $snake_check |"
}

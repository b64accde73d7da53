#!/usr/bin/env python3
"""Runs the handler benchmark and prints the hover and the click on the palette as ratios
against a bare dispatch of the same events measured in the same run, with the heap
allocations of each."""
import google_benchmark

options = google_benchmark.options(__doc__, "build/default/bench/bench_handlers")
medians = google_benchmark.run(options.binary, options.smoke)


def us(name):
    return medians[name]["real_time"] / 1000


def allocations(name):
    return medians[name]["allocations"]


move, release = "BM_BareDispatch", "BM_BareRelease"
print(f"bare dispatch of a pointer move: {us(move):.2f} us, {allocations(move):.0f} allocations")
print(f"bare dispatch of a button release: {us(release):.2f} us, " f"{allocations(release):.0f} allocations")
print(
    f"hover (dispatch and readout): {us('BM_Hover'):.2f} us = "
    f"{us('BM_Hover') / us(move):.2f} x the bare move, {allocations('BM_Hover'):.0f} allocations "
    f"({allocations('BM_Hover') - allocations(move):+.0f} against the bare move)"
)
print(
    f"hover handler alone: {us('BM_HoverHandler'):.2f} us, "
    f"{allocations('BM_HoverHandler'):.0f} allocations"
)
# The target: a hover allocates nothing of its own (Qt's dispatch allocates in both cases).
own = allocations("BM_HoverHandler") + max(0.0, allocations("BM_Hover") - allocations(move))
print(f"hover target, no heap allocation of its own: {'met' if own < 0.5 else 'NOT met'}")
print(
    f"click (dispatch, sampling, ordering, ShowMixParts, labels): {us('BM_Click'):.1f} us = "
    f"{us('BM_Click') / us(release):.0f} x the bare release, "
    f"{allocations('BM_Click'):.0f} allocations"
)

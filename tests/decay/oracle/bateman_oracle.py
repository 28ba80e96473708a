#!/usr/bin/env python3
"""High-precision oracle for the decay engine's aged amounts.

Reads the dump of tests/decay/oracle_dump.cpp (decay data, cases, the library's per-path and
aged amounts), rebuilds every decay path from the decay data on its own, recomputes every path
member's amount with Python's decimal module, and compares:
  - the set of paths: the library's must be exactly the oracle's;
  - each path member's amount (the Bateman step's value before any cut to 0);
  - each nuclide's aged amount: the sum over its paths, cut to 0 when negative.
An amount whose exact value exceeds 1e-300 in magnitude must be within --tolerance (1e-10)
relative; a smaller one must be at most 2e-300 in magnitude. An aged total is compared within
the tolerance times the sum of the magnitudes of its path amounts (the same thing forward in
time, where no amount is negative). Exact values beyond the range of double must come out as
an infinity of the same sign.

Exact amounts. For a path of n members with rates l_i and branch fractions b_i, the last
member's amount per unit input is the Bateman solution
    prod_{j<n} (l_j b_j) * sum_i exp(-l_i t) / prod_{j!=i} (l_j - l_i)
(H. Bateman, Proc. Cambridge Phil. Soc. 15 (1910) 423), summed at 150 significant digits. The
sum cancels where amounts are small; the working precision is raised until at least 40 digits
survive the cancellation. Exactly equal rates make that sum singular; a path with repeated
rates is summed in the confluent form (the residues of the Laplace transform at its poles of
higher order, with their t^r e^(-mu t) terms). Rates, branch fractions and times are the dump's
doubles taken exactly; the paths are rebuilt from the dump's decay data.

Usage:
  bateman_oracle.py [--tolerance T] [--report-only] [--max-failures N] --run PROGRAM [ARGS...]
  bateman_oracle.py [options] --dump FILE
"""
import argparse
import decimal
import math
import operator
import subprocess
import sys
import time
from decimal import Decimal

BASE_DIGITS = 150
GUARD_DIGITS = 40
DOUBLE_MAX = Decimal(sys.float_info.max)
TINY = Decimal('1e-300')
# An amount beyond any range whose sign cannot be told.
BEYOND = Decimal('NaN')


def make_context(digits):
    return decimal.Context(prec=digits, Emin=decimal.MIN_EMIN, Emax=decimal.MAX_EMAX,
                           traps=[decimal.InvalidOperation, decimal.DivisionByZero])


def exact(text):
    """The double written as text, as an exact Decimal (nan and inf stay special)."""
    return Decimal(float(text))


class DecayData:
    def __init__(self):
        self.rates = {}
        self.modes = {}
        self.fission = {}
        self.products = {}
        self.next_cache = {}

    def add_nuclide(self, name, rate):
        self.rates[name] = exact(rate)
        self.modes[name] = []

    def add_mode(self, parent, daughter, fraction):
        self.modes[parent].append((daughter, exact(fraction)))

    def add_fission(self, parent, branch):
        self.fission[parent] = exact(branch)

    def add_product(self, parent, product, fission_yield):
        self.products.setdefault(parent, []).append((product, exact(fission_yield)))

    def next_members(self, nuclide):
        """The branches below a nuclide (see branches), built once per nuclide: a fissioning
        one has hundreds, and paths pass it again and again."""
        members = self.next_cache.get(nuclide)
        if members is None:
            members = self.next_cache[nuclide] = self.branches(nuclide)
        return members

    def branches(self, nuclide):
        """(daughter, branch fraction) of each decay mode; a nuclide with one decay mode passes
        on the share its record gives when that lies in (0, 1) (the rest being decays the data
        leave out, such as spontaneous fission), and all its decays otherwise."""
        modes = self.modes[nuclide]
        if len(modes) == 1:
            daughter, fraction = modes[0]
            modes = [(daughter, fraction if 0 < fraction < 1 else Decimal(1))]
        # Each fission product is a branch of its own: the fission's share of the decays
        # times the product's independent yield per fission (yields add up to about 2).
        branch = self.fission.get(nuclide, Decimal(0))
        return modes + [(product, branch * fission_yield)
                        for product, fission_yield in self.products.get(nuclide, [])]


class InverseDifferences(dict):
    """1 / (l - l_a) for a nuclide of rate l, keyed by the other nuclide a, each made once at the
    working precision: the paths below a fission product meet the same pairs again and again."""

    def __init__(self, rates, rate):
        super().__init__()
        self.rates = rates
        self.rate = rate

    def __missing__(self, other):
        value = self[other] = 1 / (self.rate - self.rates[other])
        return value


class Oracle:
    """Exact Bateman amounts of every path prefix below a head.

    A prefix of k members with distinct rates is held as its scale S = prod_{j<k} l_j b_j and
    its terms w_i = exp(-l_i t) / prod_{j!=i} (l_j - l_i), so that its last member's amount is
    S sum_i w_i. A daughter extends its parent's terms by one node: each term is multiplied by
    1 / (l_k - l_i), and the new one is exp(-l_k t) times the product of the 1 / (l_i - l_k);
    the exponentials are made once per nuclide and age, the inverse differences once per pair.
    Below a fissioning nuclide the same nuclide ends many paths (each of its isobars' chains
    reaches it), so the start of that product, over the members down to the fissioning one, is
    made once per nuclide there and the product continued from it: the same multiplications in
    the same order."""

    def __init__(self, data):
        self.data = data
        self.exp_cache = {}
        self.inverse_differences = {}
        self.steps_cache = {}
        # The fissioning prefix (label, member count) the partial products are for, and they.
        self.partial_anchor = None
        self.partial_products = {}

    def _exp(self, rate, seconds):
        context = decimal.getcontext()
        key = (context.prec, rate, seconds)
        value = self.exp_cache.get(key)
        if value is None:
            value = (-(rate * seconds)).exp()
            self.exp_cache[key] = value
        return value

    def _inverse_row(self, nuclide):
        row = self.inverse_differences.get(nuclide)
        if row is None:
            row = self.inverse_differences[nuclide] = InverseDifferences(
                self.data.rates, self.data.rates[nuclide])
        return row

    def amounts(self, head, seconds):
        """(path prefix as the names of its members joined by spaces, its last member, the exact
        amount of that member per unit input) for every prefix, one at a time."""
        with decimal.localcontext(make_context(BASE_DIGITS)):
            yield from self._walk(head, seconds)

    def _steps(self, nuclide):
        """(daughter, branch fraction, the feed l b, the daughter's rate as a float to tell
        repeated rates by) of each branch below a nuclide, in the order the walk pushes them."""
        steps = self.steps_cache.get(nuclide)
        if steps is None:
            rate = self.data.rates[nuclide]
            steps = []
            for daughter, fraction in reversed(self.data.next_members(nuclide)):
                if daughter not in self.data.rates:
                    raise KeyError('path reaches %s, which has no record' % daughter)
                steps.append((daughter, fraction, rate * fraction,
                              float(self.data.rates[daughter])))
            self.steps_cache[nuclide] = steps
        return steps

    def _walk(self, head, seconds):
        rates = self.data.rates
        exps = {}
        # Each entry: the prefix's names (joined, and as a tuple), its rates as floats (equal
        # exactly when the rates are), branch fractions, scale, its parent's terms (None
        # once a rate repeats), and the fissioning prefix it lies below (None above any).
        self.partial_anchor = None
        self.partial_products = {}
        stack = [(head, (head,), [float(rates[head])], [], Decimal(1), [], None)]
        while stack:
            label, names, float_rates, fractions, scale, terms, anchor = stack.pop()
            nuclide = names[-1]
            if terms is not None:
                exponential = exps.get(nuclide)
                if exponential is None:
                    exponential = exps[nuclide] = self._exp(rates[nuclide], seconds)
                terms = self._extend(names, terms, exponential, anchor)
                amount = self._distinct_amount(terms, scale, names, fractions, seconds)
            else:
                amount = self._confluent_amount(names, fractions, seconds)
            yield label, nuclide, amount
            if nuclide in self.data.products:
                anchor = (label, len(names))
            for daughter, fraction, feed, rate in self._steps(nuclide):
                stack.append((label + ' ' + daughter, names + (daughter,), float_rates + [rate],
                              fractions + [fraction], scale * feed,
                              None if terms is None or rate in float_rates else terms, anchor))

    def _extend(self, names, parent_terms, exponential, anchor):
        """The terms of a prefix of distinct rates from its parent's (none for a head)."""
        if len(names) == 1:
            return [exponential]
        row = self._inverse_row(names[-1])
        inverses = list(map(row.__getitem__, names[:-1]))
        terms = list(map(operator.mul, parent_terms, inverses))
        if anchor is None:
            own = math.prod(inverses, start=exponential)
        else:
            own = math.prod(inverses[anchor[1]:], start=self._partial(names[-1], inverses,
                                                                        exponential, anchor))
        terms.append(own if len(inverses) % 2 == 0 else -own)
        return terms

    def _partial(self, nuclide, inverses, exponential, anchor):
        """exp(-l t) times the inverse differences to the members down to the anchor's
        fissioning nuclide, once per nuclide below it."""
        if anchor != self.partial_anchor:
            self.partial_anchor = anchor
            self.partial_products = {}
        partial = self.partial_products.get(nuclide)
        if partial is None:
            partial = self.partial_products[nuclide] = math.prod(inverses[:anchor[1]],
                                                                 start=exponential)
        return partial

    def _distinct_amount(self, terms, scale, names, fractions, seconds):
        try:
            total = sum(terms)
        except decimal.InvalidOperation:
            total = None  # infinities of both signs, back in time
        if total is None or not total.is_finite():
            total, lost = self._sum(terms)
        elif total == 0:
            lost = BASE_DIGITS if any(terms) else 0
        else:
            # The largest magnitude from the two extremes: no absolute value made per term.
            largest = max(max(terms), -min(terms))
            # The digits lost are at most those between the exponents plus one: the quotient
            # is needed only where that comes near the guard.
            lost = largest.adjusted() - total.adjusted() + 1
            if BASE_DIGITS - lost < GUARD_DIGITS:
                lost = max(0, (largest / abs(total)).adjusted() + 1)
        if BASE_DIGITS - lost < GUARD_DIGITS:
            return self._raised_amount(names, fractions, seconds, lost, self._distinct_terms)
        return scale * total if total.is_finite() else total

    def _confluent_amount(self, names, fractions, seconds):
        rates = [self.data.rates[name] for name in names]
        amount, lost = self._sum(self._confluent_terms(rates, fractions, seconds))
        if BASE_DIGITS - lost < GUARD_DIGITS:
            return self._raised_amount(names, fractions, seconds, lost, self._confluent_terms)
        return amount

    def _raised_amount(self, names, fractions, seconds, lost, terms_of):
        """The amount summed again, its terms made by terms_of, at a precision that leaves
        GUARD_DIGITS after its cancellation."""
        rates = [self.data.rates[name] for name in names]
        digits = BASE_DIGITS
        while digits - lost < GUARD_DIGITS:
            digits = lost + GUARD_DIGITS + 20
            with decimal.localcontext(make_context(digits)):
                amount, lost = self._sum(terms_of(rates, fractions, seconds))
        return amount

    def _distinct_terms(self, rates, fractions, seconds):
        """Terms of the Bateman solution of distinct rates, each made whole at the working
        precision: C exp(-l_i t) / prod_{j!=i} (l_j - l_i), C = prod_{j<k} l_j b_j."""
        scale = Decimal(1)
        for j in range(len(rates) - 1):
            scale *= rates[j] * fractions[j]
        terms = []
        for i, rate in enumerate(rates):
            differences = [other - rate for other in rates[:i] + rates[i + 1:]]
            terms.append(scale * self._exp(rate, seconds) / math.prod(differences))
        return terms

    @staticmethod
    def _sum(terms):
        """The sum, and the number of digits its cancellation costs. Back in time, terms can
        exceed even decimal's range: the sum is then that infinity, or BEYOND when infinities
        of both signs meet."""
        infinite = set(term for term in terms if term.is_infinite())
        if infinite:
            return (infinite.pop() if len(infinite) == 1 else BEYOND), 0
        total = sum(terms, Decimal(0))
        largest = max(abs(term) for term in terms)
        if largest == 0:
            return total, 0
        if total == 0:
            return total, decimal.getcontext().prec
        return total, max(0, (largest / abs(total)).adjusted() + 1)

    def _confluent_terms(self, rates, fractions, seconds):
        """Terms of the Bateman solution with repeated rates allowed: the residues of
        C e^(st) / prod_g (s + mu_g)^(m_g) at s = -mu_g, C = prod_{j<k} l_j b_j; a rate of
        multiplicity m gives e^(-mu t) sum_r t^r / r! g_(m-1-r), with g_q the Taylor
        coefficients at -mu of the product over the other rates of (s + mu_h)^(-m_h)."""
        scale = Decimal(1)
        for j in range(len(rates) - 1):
            scale *= rates[j] * fractions[j]
        groups = {}
        for rate in rates:
            groups[rate] = groups.get(rate, 0) + 1
        terms = []
        for mu, m in groups.items():
            if m == 1:
                # A rate of its own: its residue is the product of the others' d^(-n).
                product = Decimal(1)
                for other, multiplicity in groups.items():
                    if other != mu:
                        product *= (other - mu) ** -multiplicity
                terms.append(scale * self._exp(mu, seconds) * product)
                continue
            g = [Decimal(1)] + [Decimal(0)] * (m - 1)
            for other, multiplicity in groups.items():
                if other == mu:
                    continue
                d = other - mu
                # (d + e)^(-n) = d^(-n) sum_q (-1)^q C(n + q - 1, q) (e / d)^q
                series = []
                factor = d ** -multiplicity
                series.append(factor)
                for q in range(m - 1):
                    factor = -factor * (multiplicity + q) / ((q + 1) * d)
                    series.append(factor)
                g = [sum(g[a] * series[n - a] for a in range(n + 1)) for n in range(m)]
            e = self._exp(mu, seconds)
            power = Decimal(1)
            for r in range(m):
                terms.append(scale * e * power * g[m - 1 - r])
                power = power * seconds / (r + 1)
        return terms


def close_enough(library, truth, scale, tolerance):
    """library: float; truth: exact Decimal; scale: the magnitude errors are measured against."""
    if library != library:
        return False, float('inf')
    if truth.is_nan():
        return library in (float('inf'), float('-inf')), 0.0
    if abs(truth) > DOUBLE_MAX:
        same_sign = (library > 0) == (truth > 0)
        return library in (float('inf'), float('-inf')) and same_sign, 0.0
    if library in (float('inf'), float('-inf')):
        return False, float('inf')
    if scale <= TINY:
        return abs(library) <= 2e-300, 0.0
    error = float(abs(Decimal(library) - truth) / scale)
    return error <= tolerance, error


def parse_dump(stream, data):
    """Reads the dump's decay data into data and yields its cases one at a time, so only one
    case's paths are held at once (a head with fissioning descendants has hundreds of
    thousands)."""
    case = None
    for line in stream:
        # At most four fields: a member's names stay one string, its key.
        fields = line.rstrip().split(None, 3)
        if not fields:
            continue
        kind = fields[0]
        if kind == 'nuclide':
            data.add_nuclide(fields[1], fields[2])
        elif kind == 'mode':
            data.add_mode(fields[1], fields[2], fields[3])
        elif kind == 'fission':
            data.add_fission(fields[1], fields[2])
        elif kind == 'product':
            data.add_product(fields[1], fields[2], fields[3])
        elif kind == 'case':
            case = {'head': fields[1], 'years': fields[2], 'seconds': exact(fields[3]),
                    'members': {}, 'aged': {}}
        elif kind == 'member' and case is not None:
            case['members'][fields[3]] = float(fields[1])
        elif kind == 'aged' and case is not None:
            case['aged'][fields[1]] = float(fields[2])
        elif kind == 'end' and case is not None:
            yield case
            case = None


class Checker:
    def __init__(self, data, tolerance, max_failures):
        self.tolerance = tolerance
        self.max_failures = max_failures
        self.failures = []
        self.worst = (0.0, '')
        self.quiet_error = Decimal(0)
        self.compared = 0
        self.oracle = Oracle(data)

    def fail(self, text):
        self.failures.append(text)

    def compare(self, what, library, truth, scale):
        self.compared += 1
        # The common case, a finite amount within both the tolerance and the worst error seen
        # so far, told without a division: nothing to write down.
        if (math.isfinite(library) and truth.is_finite() and TINY < scale <= DOUBLE_MAX and
                abs(Decimal(library) - truth) <= self.quiet_error * scale):
            return
        ok, error = close_enough(library, truth, scale, self.tolerance)
        if not ok and error == 0.0:
            error = float('inf')
        if ok and error <= self.worst[0]:
            return  # the common case: nothing to write down
        if callable(what):
            what = what()
        text = '%s: library %r, exact %s' % (what, library, format(truth, '.17g'))
        if error > self.worst[0]:
            self.worst = (error, text)
            self.quiet_error = Decimal(min(error, self.tolerance))
        if not ok:
            self.fail('%s (relative error %.3g)' % (text, error))

    def check_case(self, case):
        label = '%s at %s years' % (case['head'], case['years'])
        seconds = case['seconds']
        totals = {}
        magnitudes = {}
        members = case['members']
        seen = 0
        missing = []
        # Paths share their first members: each distinct path prefix counts once. Each is
        # compared as it is made, so no case holds more than the library's own list.
        for prefix, name, amount in self.oracle.amounts(case['head'], seconds):
            if prefix in members:
                seen += 1
                self.compare(lambda: '%s, path %s' % (label, prefix.replace(' ', '>')),
                             members[prefix], amount, abs(amount))
            elif len(missing) < 3:
                missing.append(prefix.replace(' ', '>'))
            if amount.is_finite():
                totals[name] = totals.get(name, 0) + amount
                magnitudes[name] = magnitudes.get(name, 0) + abs(amount)
                continue
            if amount.is_nan() or totals.get(name, Decimal(0)).is_nan():
                totals[name] = magnitudes[name] = BEYOND
                continue
            if amount.is_infinite() and totals.get(name, Decimal(0)) == -amount:
                totals[name] = magnitudes[name] = BEYOND
                continue
            totals[name] = totals.get(name, Decimal(0)) + amount
            magnitudes[name] = magnitudes.get(name, Decimal(0)) + abs(amount)
        if missing or seen != len(members):
            self.fail('%s: paths differ; missing %s, %d unexpected'
                      % (label, missing, len(members) - seen))
        if set(totals) != set(case['aged']):
            self.fail('%s: aged nuclides differ: %s'
                      % (label, sorted(set(totals) ^ set(case['aged']))[:5]))
        for name, total in totals.items():
            if name not in case['aged']:
                continue
            library = case['aged'][name]
            if total.is_nan():
                self.compared += 1
                if library != float('inf') and library != 0.0:
                    self.fail('%s, aged %s: library %r, exact beyond any range'
                              % (label, name, library))
                continue
            if magnitudes[name] > DOUBLE_MAX:
                # Path amounts beyond the range of double: their sum cannot be formed in double;
                # the library must say so with an infinity, not a NaN or a finite number.
                # A negative total is cut to 0, unless the signs could not be told apart.
                self.compared += 1
                clamped = max(total, Decimal(0))
                if library != float('inf') and not (
                        clamped <= DOUBLE_MAX and
                        close_enough(library, clamped, clamped, self.tolerance)[0]):
                    self.fail('%s, aged %s: library %r, exact %s beyond double'
                              % (label, name, library, format(total, '.6g')))
                continue
            self.compare('%s, aged %s' % (label, name), library, max(total, Decimal(0)),
                         magnitudes[name])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--tolerance', type=float, default=1e-10)
    parser.add_argument('--report-only', action='store_true',
                        help='report the worst error but do not fail')
    parser.add_argument('--max-failures', type=int, default=20)
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument('--dump', help='read the dump from a file')
    source.add_argument('--run', nargs=argparse.REMAINDER,
                        help='run the dump program with its arguments and read its output')
    options = parser.parse_args()

    started = time.time()
    decimal.setcontext(make_context(BASE_DIGITS))
    data = DecayData()
    checker = Checker(data, options.tolerance, options.max_failures)
    cases = 0
    if options.dump:
        with open(options.dump) as stream:
            for case in parse_dump(stream, data):
                checker.check_case(case)
                cases += 1
    else:
        with subprocess.Popen(options.run, stdout=subprocess.PIPE,
                              universal_newlines=True) as dump:
            for case in parse_dump(dump.stdout, data):
                checker.check_case(case)
                cases += 1
        if dump.returncode != 0:
            print('bateman_oracle: the dump program failed with status %d' % dump.returncode)
            return 1
    if not cases:
        print('bateman_oracle: the dump holds no cases')
        return 1
    print('bateman_oracle: %d cases, %d amounts compared in %.1f s'
          % (cases, checker.compared, time.time() - started))
    print('worst relative error %.3g (%s)' % checker.worst)
    if checker.failures:
        print('%d amounts off by more than %g:' % (len(checker.failures), options.tolerance))
        for text in checker.failures[:options.max_failures]:
            print('  ' + text)
        return 0 if options.report_only else 1
    print('all amounts within %g' % options.tolerance)
    return 0


if __name__ == '__main__':
    sys.exit(main())

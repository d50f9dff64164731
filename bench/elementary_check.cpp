// Compares the program's exp, log, pow and log10 (state/elementary.h) with
// the C library's over N arguments each (default 5 million, seeded): random
// bit patterns over the whole range, subnormals, arguments near 1, the
// overflow and underflow edges, negative x with integer and half-integer y,
// and the special values. Prints the count of differing results per routine
// (a NaN differing only in sign or payload is counted apart) and one checksum of the program's own
// results, which must be the same in every build. Exit status 1 when any
// result differs. Run against the GNU C library without fused multiply-add:
//   GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4 build-release/bench/elementary_check
#include "state/elementary.h"
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>
static uint64_t bits(double d){uint64_t i;std::memcpy(&i,&d,8);return i;}
static double dbl(uint64_t i){double d;std::memcpy(&d,&i,8);return d;}
double (*volatile gexp)(double)=std::exp;
double (*volatile glog)(double)=std::log;
double (*volatile glog10)(double)=std::log10;
double (*volatile gpow)(double,double)=std::pow;
static uint64_t hsum=1469598103934665603ull;
struct tally{const char*n;long total=0,diff=0,nansign=0;};
static void cmp(tally&t,double a,double b,double x,double y){
  t.total++;
  hsum=(hsum^bits(b))*1099511628211ull;
  if(bits(a)==bits(b))return;
  if(std::isnan(a)&&std::isnan(b)){t.nansign++;return;}
  if(t.diff<10)std::printf("%s(%a,%a): glibc %a ours %a\n",t.n,x,y,a,b);
  t.diff++;
}
int main(int argc,char**argv){
  long n=argc>1?atol(argv[1]):5000000;
  std::mt19937_64 rng(20261224);
  std::vector<double> specials={0.0,-0.0,INFINITY,-INFINITY,NAN,-NAN,dbl(1),dbl(0x000fffffffffffffull),dbl(0x8000000000000001ull),
    1.0,-1.0,0.5,2.0,10.0,1e-300,1e300,709.782712893384,709.7827128933841,-745.1332191019411,-745.1332191019412,-708.3964185322641,
    DBL_MAX,-DBL_MAX,DBL_MIN,-DBL_MIN,1-0x1p-53,1+0x1p-52,0x1p-54,-0x1p-54,0x1p-1074,512.0,-512.0,1024.0,-1075.0,0x1.0p63,0x1.0p-65};
  tally te{"exp"},tl{"log"},tl10{"log10"},tp{"pow"};
  auto rnd=[&](){return dbl(rng());};
  // exp: whole bit range plus the useful range
  for(double s:specials)cmp(te,gexp(s),elemexp(s),s,0);
  for(long k=0;k<n;k++){double x= (k%2)? rnd() : std::uniform_real_distribution<double>(-760,720)(rng);cmp(te,gexp(x),elemexp(x),x,0);}
  for(double s:specials){cmp(tl,glog(s),elemlog(s),s,0);cmp(tl10,glog10(s),elemlog10(s),s,0);}
  for(long k=0;k<n;k++){double x;
    switch(k%4){case 0:x=rnd();break;case 1:x=dbl(rng()>>1);break;case 2:x=dbl(rng()>>12);break; /* subnormals */
      default:x=1+std::uniform_real_distribution<double>(-0.07,0.07)(rng);}
    cmp(tl,glog(x),elemlog(x),x,0);}
  for(long k=0;k<n;k++){double x;
    switch(k%4){case 0:x=rnd();break;case 1:x=dbl(rng()>>1);break;case 2:x=dbl(rng()>>12);break;
      default:x=std::pow(10.0,(double)(int64_t)(rng()%40)-20)*(1+(k%8==3?0:1e-16*(double)(rng()%100)));}
    cmp(tl10,glog10(x),elemlog10(x),x,0);}
  for(double a:specials)for(double b:specials)cmp(tp,gpow(a,b),elempow(a,b),a,b);
  for(long k=0;k<n;k++){double x,y;
    switch(k%6){
      case 0:x=rnd();y=rnd();break;
      case 1:x=dbl(rng()>>1);y=std::uniform_real_distribution<double>(-50,50)(rng);break;
      case 2:x=-dbl(rng()>>1);y=(double)(int64_t)(rng()%2001)-1000;break; // negative x, integer y
      case 3:x=dbl(rng()>>1)*(rng()&1?-1:1);y=((double)(int64_t)(rng()%2001)-1000)+0.5;break; // half-integers
      case 4:x=std::uniform_real_distribution<double>(0,20)(rng);y=std::uniform_real_distribution<double>(-400,400)(rng);break; // over/underflow edges
      default:x=10.0;y=std::uniform_real_distribution<double>(-330,310)(rng);}
    cmp(tp,gpow(x,y),elempow(x,y),x,y);}
  for(tally*t:{&te,&tl,&tl10,&tp})std::printf("%-6s %ld arguments, %ld differ, %ld NaN sign/payload only\n",t->n,t->total,t->diff,t->nansign);
  std::printf("checksum of our results %016llx\n",(unsigned long long)hsum);
  return (te.diff||tl.diff||tl10.diff||tp.diff)?1:0;
}

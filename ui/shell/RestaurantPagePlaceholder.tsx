// Stands in for the Restaurant page until it is built; the route loads it lazily.
import { ComingSoon } from './ComingSoon';

export default function RestaurantPagePlaceholder() {
  return <ComingSoon title="Restaurant" />;
}
